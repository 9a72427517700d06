// Tiled images: geometry, band filling, rectangle transfer and the tile cursor.
#include "engine/pagestore/tiledimage.h"
#include "engine/pagestore/tilecursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The sum wraps at 256: (299, 249, 3) gives 897 + 1743 + 3 = 2643, stored as 83. One step in x, y
// or channel changes the value by 3, 7 or 1, so a pixel off by one or a swapped channel shows up.
uint8_t pixel_value(int x, int y, int c)
{
    return uint8_t(x * 3 + y * 7 + c);
}

// The first two members are set by the caller. y runs on from call to call, so it is both the next
// image row to produce and, at the end, the number of rows asked for.
struct FillState {
    int width, bpp, y = 0, calls = 0, max_rows = 0;
};

// Relies on bands being requested from top to bottom without gaps, as the row comes from the state
// and not from an argument. Rows start stride bytes apart.
bool produce(int rows, uint8_t* band, size_t stride, void* user)
{
    FillState& s = *static_cast<FillState*>(user);
    s.calls++;
    s.max_rows = std::max(s.max_rows, rows);
    for (int r = 0; r < rows; ++r, ++s.y)
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < s.bpp; ++c) band[size_t(r) * stride + size_t(x) * s.bpp + c] = pixel_value(x, s.y, c);
    return true;
}

// The caller owns the image and frees it. Pass a state to look at the band sizes afterwards;
// otherwise a local one serves.
TiledImage* filled_image(int w, int h, PixelTypeCode code, int tile, FillState* state = nullptr)
{
    TiledImage* image = tiled_image_create(w, h, code, tile);
    FillState local{w, pixel_type_bytes(code)};
    FillState& s = state ? *state : local;
    // Overwrites whatever the caller passed, so counting starts at row 0 and the width and pixel
    // size match this image.
    s = FillState{w, pixel_type_bytes(code)};
    EXPECT_TRUE(tiled_image_fill_bands(image, produce, &s));
    EXPECT_EQ(s.y, h);
    return image;
}

uint8_t at(TileCursor* c, int x, int y, int channel = 0)
{
    return tile_cursor_fetch(c, x, y)[channel];
}

TEST(TiledImage, GeometryAndPixelTypes)
{
    TiledImage* image = tiled_image_create(2500, 1100, pixel_rgba8, 1024);
    ASSERT_NE(image, nullptr);
    // 2500 = 2 * 1024 + 452 and 1100 = 1024 + 76, hence 3 x 2 tiles, the last column 452 wide and
    // the last row 76 high.
    EXPECT_EQ(image->tiles_across, 3);
    EXPECT_EQ(image->tiles_down, 2);
    EXPECT_EQ(tiled_image_tile(image, 0, 0)->width, 1024);
    EXPECT_EQ(tiled_image_tile(image, 1, 0)->width, 1024);
    EXPECT_EQ(tiled_image_tile(image, 2, 1)->width, 452);
    EXPECT_EQ(tiled_image_tile(image, 2, 1)->height, 76);
    // Edge tiles take only the bytes they need, 137408 here, and are not padded to 1024 x 1024.
    EXPECT_EQ(tiled_image_tile(image, 2, 1)->handle->size, 452 * 76 * 4);
    EXPECT_STREQ(image->pixel_type->name, "RGBA 8bit");
    EXPECT_EQ(image->bytes_per_pixel, 4);
    TiledImage* next = tiled_image_create(1, 1, pixel_gray32, 16);
    // Holds only as long as no other image is created between the two.
    EXPECT_EQ(next->id, image->id + 1);
    // This code has no description of its own and gets the "Unknown" entry, yet its pixel size is
    // still known.
    EXPECT_EQ(next->pixel_type->code, -1);
    EXPECT_STREQ(next->pixel_type->name, "Unknown");
    EXPECT_EQ(next->bytes_per_pixel, 4);
    EXPECT_STREQ(pixel_type_of(pixel_gray8)->name, "Gray 8bit");
    EXPECT_STREQ(pixel_type_of(pixel_rgba16)->name, "RGBA 16bit");
    EXPECT_EQ(pixel_type_bytes(pixel_rgba32f), 16);
    EXPECT_EQ(tiled_image_create(0, 5, pixel_rgba8, 1024), nullptr);
    EXPECT_EQ(tiled_image_create(5, 5, PixelTypeCode(12), 1024), nullptr);
    // 20000 * 20000 * 16 is 6.4 billion bytes. The nominal tile size decides, although an image of
    // 5 x 5 would fill only 400 bytes of it.
    EXPECT_EQ(tiled_image_create(5, 5, pixel_rgba32f, 20000), nullptr) << "a tile must fit one handle";
    tiled_image_free(image);
    tiled_image_free(next);
}

TEST(TiledImage, FillByBandsPlacesEveryPixel)
{
    FillState s{};
    TiledImage* image = filled_image(300, 250, pixel_rgba8, 128, &s);
    TileCursor* c = tile_cursor_create(image);
    // 127 and 128 lie on both sides of a tile border; 249 and 299 are the last row and column, in
    // the cut-off tiles.
    for (int y : {0, 127, 128, 249})
        for (int x : {0, 127, 128, 299})
            for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(at(c, x, y, ch), pixel_value(x, y, ch)) << x << "," << y;
    EXPECT_EQ(s.max_rows, 128) << "bands never cross a tile row";
    tile_cursor_free(c);
    tiled_image_free(image);
}

TEST(TiledImage, RowsWiderThanABandAreFilledOneAtATime)
{
    FillState s{};
    TiledImage* image = filled_image(1100000, 3, pixel_rgba8, 1024, &s);  // 4.4 MB a row
    EXPECT_EQ(s.calls, 3);
    EXPECT_EQ(s.max_rows, 1);
    TileCursor* c = tile_cursor_create(image);
    // The last pixel of the image, in the narrow last column of tiles.
    EXPECT_EQ(at(c, 1099999, 2, 1), pixel_value(1099999, 2, 1));
    tile_cursor_free(c);
    tiled_image_free(image);
}

// Raw rows of three bytes a pixel, widened to four (the fourth byte marks the conversion).
void widen(const uint8_t* in, uint8_t* out, size_t n)
{
    // n counts pixels, not bytes: 3 * n bytes are read and 4 * n written.
    for (size_t i = 0; i < n; ++i)
        out[4 * i] = in[3 * i], out[4 * i + 1] = in[3 * i + 1], out[4 * i + 2] = in[3 * i + 2], out[4 * i + 3] = 0xAB;
}

TEST(TiledImage, FillWithConverterOnOneOrTwoThreads)
{
    for (bool two : {false, true}) {
        SCOPED_TRACE(two ? "two threads" : "one thread");
        TiledImage* image = tiled_image_create(300, 1000, pixel_rgba8, 128);  // 8 tile rows: bands in turn
        // Three bytes a pixel, because the producer writes the raw rows; the image's four come
        // from the converter.
        FillState s{300, 3};
        BandFill fill;
        fill.producer = produce;
        fill.user = &s;
        fill.convert = widen;
        fill.raw_bytes_per_pixel = 3;
        fill.two_threads = two;
        ASSERT_TRUE(tiled_image_fill_bands(image, fill));
        TileCursor* c = tile_cursor_create(image);
        for (int y : {0, 127, 128, 500, 999})
            for (int x : {0, 128, 299}) {
                for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(at(c, x, y, ch), pixel_value(x, y, ch)) << x << "," << y;
                ASSERT_EQ(at(c, x, y, 3), 0xAB);
            }
        tile_cursor_free(c);
        tiled_image_free(image);

        // A producer that gives up in the middle: the fill says so, and the bands before stay.
        image = tiled_image_create(300, 1000, pixel_rgba8, 128);
        // The first fill left y at 1000, where the producer below would refuse its first band.
        s = FillState{300, 3};
        fill.producer = [](int rows, uint8_t* band, size_t stride, void* user) {
            // y is tested at the start of a band. With bands of 128 rows the one at 512 is still
            // produced, up to row 639, and the one at 640 is refused.
            return static_cast<FillState*>(user)->y < 600 && produce(rows, band, stride, user);
        };
        EXPECT_FALSE(tiled_image_fill_bands(image, fill));
        c = tile_cursor_create(image);
        // Row 599 is there whatever the band height, since the producer refuses only once y has
        // reached 600.
        EXPECT_EQ(at(c, 10, 599, 1), pixel_value(10, 599, 1));
        EXPECT_EQ(at(c, 10, 599, 3), 0xAB);
        tile_cursor_free(c);
        tiled_image_free(image);
    }
}

TEST(TiledImage, TransferClipsToBothImages)
{
    TiledImage* src = filled_image(50, 40, pixel_gray8, 64);
    TiledImage* dst = tiled_image_create(100, 60, pixel_gray8, 32);
    FillState zero{100, 1};
    // A background of 0xEE tells untouched pixels from copied ones; none of the copied values
    // checked below equals it.
    tiled_image_fill_bands(
        dst,
        [](int rows, uint8_t* band, size_t stride, void*) {
            std::memset(band, 0xEE, size_t(rows) * stride);
            return true;
        },
        &zero);
    tiled_image_transfer_rect(dst, src, 50, 40, 70, 30);  // only 30 x 30 fit
    TileCursor* c = tile_cursor_create(dst);
    EXPECT_EQ(at(c, 70, 30), pixel_value(0, 0, 0));
    // (99, 59) less the offset (70, 30) is source pixel (29, 29): 87 + 203 = 290, stored as 34.
    EXPECT_EQ(at(c, 99, 59), pixel_value(29, 29, 0));
    // The neighbours just left of and above the target corner must keep the background.
    EXPECT_EQ(at(c, 69, 30), 0xEE);
    EXPECT_EQ(at(c, 70, 29), 0xEE);
    // Freed before the next transfer, as a cursor keeps its tiles locked.
    tile_cursor_free(c);
    tiled_image_transfer_rect(dst, src, 10, 10, -5, -5);  // the source's top-left is cut off
    c = tile_cursor_create(dst);
    // The source's (5, 5) lands on (0, 0). Of the 10 x 10 pixels, 5 x 5 remain, so (4, 4) is the
    // last one written and (5, 5) is still background.
    EXPECT_EQ(at(c, 0, 0), pixel_value(5, 5, 0));
    EXPECT_EQ(at(c, 4, 4), pixel_value(9, 9, 0));
    EXPECT_EQ(at(c, 5, 5), 0xEE);
    tile_cursor_free(c);
    tiled_image_free(src);
    tiled_image_free(dst);
}

TEST(TileCursor, WrapsHorizontallyAndClampsOrZeroesVertically)
{
    TiledImage* image = filled_image(2500, 1100, pixel_rgba8, 1024);
    TileCursor* c = tile_cursor_create(image);
    // x is taken modulo the width: -1 becomes 2499 and 3530 becomes 1030.
    EXPECT_EQ(at(c, -1, 5, 2), pixel_value(2499, 5, 2));
    EXPECT_EQ(at(c, 2500, 5, 2), pixel_value(0, 5, 2));
    EXPECT_EQ(at(c, 2500 + 1030, 5, 2), pixel_value(1030, 5, 2));
    // Without clamping, rows above and below the image read as zero in the alpha channel too.
    EXPECT_EQ(at(c, 10, -1, 0), 0);
    EXPECT_EQ(at(c, 10, 1100, 3), 0);
    tile_cursor_free(c);
    // With the last argument true, y is held within 0 to 1099 instead.
    c = tile_cursor_create(image, 0, true);
    EXPECT_EQ(at(c, 10, -4, 1), pixel_value(10, 0, 1));
    EXPECT_EQ(at(c, 10, 1200, 1), pixel_value(10, 1099, 1));
    tile_cursor_free(c);
    // The second argument shifts the image down: row 150 reads image row 50, and row 50 would be
    // image row -50, which clamps to 0.
    c = tile_cursor_create(image, 100, true);
    EXPECT_EQ(at(c, 10, 150, 0), pixel_value(10, 50, 0));
    EXPECT_EQ(at(c, 10, 50, 0), pixel_value(10, 0, 0));
    tile_cursor_free(c);
    c = tile_cursor_create(image, 100, false);
    // The same row -50 without clamping: zero.
    EXPECT_EQ(at(c, 10, 50, 0), 0);
    // Each cursor keeps its own settings: another one beside it reads the image as it is (in the
    // other row of tiles: a tile is locked by one cursor at a time).
    TileCursor* plain = tile_cursor_create(image);
    EXPECT_EQ(at(plain, 10, 1050, 0), pixel_value(10, 1050, 0));
    EXPECT_EQ(at(c, 10, 150, 0), pixel_value(10, 50, 0));
    tile_cursor_free(plain);
    tile_cursor_free(c);
    tiled_image_free(image);
}

TEST(TileCursor, KeepsFourTilesLockedAndReusesTheOldestSlot)
{
    TiledImage* image = filled_image(64, 64, pixel_gray8, 16);  // 4 x 4 tiles
    TileCursor* c = tile_cursor_create(image);
    const uint8_t* first = tile_cursor_fetch(c, 0, 0);
    // With the tile of (0, 0) these three make up the top row of tiles and fill the cursor's four
    // slots.
    for (int x : {16, 32, 48}) at(c, x, 0);
    // The same address, not just the same value: the tile's memory has stayed in place.
    EXPECT_EQ(tile_cursor_fetch(c, 0, 0), first) << "four tiles stay locked";
    int run = 0;
    // Tile (2, 1) spans x from 32 to 47, so from x = 35 there are 48 - 35 = 13 pixels left in its
    // row. It is the fifth tile asked for and has to take over a slot.
    tile_cursor_fetch_run(c, 35, 17, &run);
    EXPECT_EQ(run, 13);
    for (int i = 0; i < 4; ++i) EXPECT_NE(c->slots[i].tile, nullptr);
    // The handle stays on the locked list while the cursor holds the tile; freeing the cursor
    // moves it to the cached list.
    EXPECT_EQ(pagestore_list_of(tiled_image_tile(image, 2, 1)->handle), &ml_locked);
    tile_cursor_free(c);
    EXPECT_EQ(pagestore_list_of(tiled_image_tile(image, 2, 1)->handle), &ml_cached);
    tiled_image_free(image);
}

}  // namespace
