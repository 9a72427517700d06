// Loading whole files into tiled images, and the open-file registry under its limit.
#include "engine/imagefile/tiledload.h"
#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/jpegahead.h"
#include "engine/imagefile/jpeghuff.h"
#include "engine/imagefile/registry.h"
#include "engine/pagestore/tilecursor.h"
#include "engine/tests/fixtures.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <random>

namespace {

// Returns a copy, because the pointer from the cursor is good only until a later fetch reuses the
// slot.
std::vector<uint8_t> pixel(TileCursor* c, int x, int y)
{
    const uint8_t* p = tile_cursor_fetch(c, x, y);
    return std::vector<uint8_t>(p, p + c->bytes_per_pixel);
}

// The tiled pixel expected for pattern pixel (x, y) of a file in `format`.
std::vector<uint8_t> expected(ColorFormat format, int width, int x, int y)
{
    std::vector<uint8_t> row = pattern_row(format, width, y);
    // row.size() / width is the bytes per pixel; multiplying first keeps the division exact. For
    // 16-bit RGB at width 150 and x = 47: 47 * 900 / 150 = 282 = 47 * 6.
    const uint8_t* p = &row[size_t(x) * row.size() / size_t(width)];
    switch (format) {
        case color_gray8: return {p[0]};
        // 8-bit colour is stored blue first, and a file without alpha becomes opaque.
        case color_rgb8: return {p[2], p[1], p[0], 255};
        case color_rgba8: return {p[2], p[1], p[0], p[3]};
        // 16-bit colour keeps the file's order of red, green, blue, unlike the 8-bit types; the
        // missing alpha is filled with 0xFFFF.
        case color_rgb16: return {p[0], p[1], p[2], p[3], p[4], p[5], 0xFF, 0xFF};
        default: return std::vector<uint8_t>(p, p + 8);
    }
}

// Use a fresh one for each load: log_progress compares with the previous call's value, so a kept
// one would report a step back.
struct ProgressLog {
    long long done = 0, total = 0;
    int calls = 0;
};

void log_progress(void* user, long long done, long long total)
{
    ProgressLog& log = *static_cast<ProgressLog*>(user);
    EXPECT_GE(done, log.done) << "progress never goes back";
    log.done = done;
    log.total = total;
    log.calls++;
}

TEST(LoadTiledImage, ConvertsEveryLayoutToItsPixelType)
{
    TempDir dir;
    const struct {
        const char* name;
        ColorFormat format;
        int pixel_code;
        bool tiled;
    } cases[] = {
        {"gray.tif", color_gray8, 0, false},    {"rgb.tif", color_rgb8, 6, false},
        {"rgba.btf", color_rgba8, 6, false},    {"rgb16.tif", color_rgb16, 7, false},
        {"rgba16.tif", color_rgba16, 7, false}, {"tiled8.tif", color_rgb8, 6, true},
        {"tiled16.tif", color_rgb16, 7, true},  {"rgb.psd", color_rgb8, 6, false},
        {"rgb16.psb", color_rgb16, 7, false},   {"rgba.trw", color_rgba8, 6, false},
        {"rgba16.trw", color_rgba16, 7, false},
    };
    const int w = 150, h = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tiled)
            write_tiled_tiff(dir / c.name, w, h, 48, c.format);
        else
            ASSERT_TRUE(write_pattern(dir / c.name, w, h, c.format));
        ProgressLog log;
        ProgressHooks hooks;
        hooks.progress = log_progress;
        hooks.user = &log;
        TiledImage* image = load_tiled_image(dir / c.name, 64, &hooks);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixel_code, c.pixel_code);
        EXPECT_EQ(image->width, w);
        EXPECT_EQ(image->height, h);
        EXPECT_EQ(log.done, log.total);
        // Progress counts the units of the file: 150 x 70 in tiles of 48 takes 4 across and 2
        // down, 8 steps; otherwise it is the 70 rows.
        EXPECT_EQ(log.total, c.tiled ? 4 * 2 : h) << "tiles or rows";
        TileCursor* cursor = tile_cursor_create(image);
        // 47 and 48 straddle a border of the file's tiles, 63 and 64 one of the image's tiles; 69
        // and 149 are the last row and column.
        for (int y : {0, 47, 48, 63, 64, 69})
            for (int x : {0, 47, 63, 64, 149})
                ASSERT_EQ(pixel(cursor, x, y), expected(c.format, w, x, y)) << x << "," << y;
        tile_cursor_free(cursor);
        tiled_image_free(image);
    }
}

TEST(LoadTiledImage, JpegRgbGrayAndAdobeCmyk)
{
    TempDir dir;
    ImageFileOptions o;
    // Applies to the RGB and gray files written below.
    o.jpeg_quality = 100;
    ASSERT_TRUE(write_pattern(dir / "rgb.jpg", 40, 20, color_rgb8, &o));
    ASSERT_TRUE(write_pattern(dir / "gray.jpg", 40, 20, color_gray8, &o));
    const uint8_t cmyk[4] = {200, 100, 50, 250};
    write_cmyk_jpeg(dir / "cmyk.jpg", 40, 20, cmyk);

    TiledImage* rgb = load_tiled_image(dir / "rgb.jpg", 16);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->pixel_code, 6);
    auto rows = read_all_rows(dir / "rgb.jpg");
    TileCursor* c = tile_cursor_create(rgb);
    // JPEG does not give back the pattern exactly, so the expected pixel comes from the row
    // reader's decoding of the same file. That one delivers red first, hence the reversed order
    // below.
    const uint8_t* rgb_px = &rows[17][33 * 3];
    EXPECT_EQ(pixel(c, 33, 17), (std::vector<uint8_t>{rgb_px[2], rgb_px[1], rgb_px[0], 0})) << "JPEG alpha is 0";
    tile_cursor_free(c);
    tiled_image_free(rgb);

    TiledImage* gray = load_tiled_image(dir / "gray.jpg", 16);
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->pixel_code, 0);
    tiled_image_free(gray);

    TiledImage* converted = load_tiled_image(dir / "cmyk.jpg", 16);
    ASSERT_NE(converted, nullptr);
    c = tile_cursor_create(converted);
    // The flat colour has C 200, M 100, Y 50, K 250, so B = 250 + 50 - 255 = 45, G = 95 and R =
    // 195. (39, 19) is the last pixel.
    std::vector<uint8_t> p = pixel(c, 39, 19);
    // B = K + Y - 255, G = K + M - 255, R = K + C - 255, at least 0 (within JPEG rounding).
    EXPECT_NEAR(p[0], 45, 2);
    EXPECT_NEAR(p[1], 95, 2);
    EXPECT_NEAR(p[2], 195, 2);
    EXPECT_EQ(p[3], 0);
    tile_cursor_free(c);
    tiled_image_free(converted);
}

TEST(LoadTiledImage, RefusesWhatItCannotConvert)
{
    TempDir dir;
    write_odd_tiff(dir / "gray16.tif", PHOTOMETRIC_MINISBLACK, 16, 1, 1);
    write_odd_tiff(dir / "planar.tif", PHOTOMETRIC_RGB, 8, 3, 2);
    ASSERT_TRUE(write_pattern(dir / "full.jpg", 64, 64, color_rgb8));
    std::string jpeg = read_file(dir / "full.jpg");
    // Sixty bytes from offset 200 give way to 51: fifty of 0xFF and one 0xD8, the second byte of
    // JPEG's start-of-image marker. Everything behind them moves up by nine bytes.
    write_file(dir / "broken.jpg", jpeg.substr(0, 200) + std::string(50, '\xFF') + "\xD8" + jpeg.substr(260));
    // A hundred bytes end within the header, before any image data.
    write_file(dir / "header.jpg", jpeg.substr(0, 100));
    write_file(dir / "text.psd", "not an image at all");
    // missing.tif is never written, which covers the failure to open.
    for (const char* name : {"gray16.tif", "planar.tif", "broken.jpg", "header.jpg", "text.psd", "missing.tif"})
        EXPECT_EQ(load_tiled_image(dir / name, 1024), nullptr) << name;
}

namespace {

// Compares the tiles' memory, so both images must have been loaded with the same tile size: the
// indices and byte counts are taken from a and used for b.
bool same_pixels(TiledImage* a, TiledImage* b)
{
    if (a->width != b->width || a->height != b->height || a->pixel_code != b->pixel_code) return false;
    bool same = true;
    // Stops at the first tile that differs, but only after that pair has been released.
    for (int i = 0; i < a->tiles_across * a->tiles_down && same; ++i) {
        const void* p = pagestore_getmem_or_die(a->tiles[i].handle);
        const void* q = pagestore_getmem_or_die(b->tiles[i].handle);
        same = std::memcmp(p, q, size_t(a->tiles[i].handle->size)) == 0;
        // Each getmem needs its release; otherwise the tiles would stay locked after the
        // comparison.
        pagestore_release(a->tiles[i].handle);
        pagestore_release(b->tiles[i].handle);
    }
    return same;
}

}  // namespace

// With two threads the entropy decoding of a sequential JPEG runs ahead on the second one: the tiles
// must be those of one thread, whatever the layout of the blocks, and for damaged data too.
TEST(LoadTiledImage, JpegDecodedAheadGivesTheSamePixels)
{
    TempDir dir;
    ImageFileOptions q420, q444, progressive;
    q420.jpeg_quality = q444.jpeg_quality = 92;
    // Sampling factors of 1 by 1 keep the colour at full resolution; q420 is left with the default
    // sampling.
    q444.jpeg_sampling_h = q444.jpeg_sampling_v = 1;
    progressive.jpeg_progressive = true;
    // In blocks of 16, 333 leaves 13 columns over and 211 leaves 3 rows.
    const int w = 333, h = 211;  // partial blocks at the right and bottom
    ASSERT_TRUE(write_pattern(dir / "420.jpg", w, h, color_rgb8, &q420));
    ASSERT_TRUE(write_pattern(dir / "444.jpg", w, h, color_rgb8, &q444));
    ASSERT_TRUE(write_pattern(dir / "gray.jpg", w, h, color_gray8, &q420));
    ASSERT_TRUE(write_pattern(dir / "progressive.jpg", w, h, color_rgb8, &progressive));
    const uint8_t cmyk[4] = {200, 100, 50, 250};
    write_cmyk_jpeg(dir / "cmyk.jpg", w, h, cmyk);
    write_restart_jpeg(dir / "restart.jpg", w, h, 5);
    const std::string full = read_file(dir / "420.jpg");
    write_file(dir / "cut.jpg", full.substr(0, full.size() * 3 / 5));  // ends early: the rest is gray
    std::string damaged = full;
    // Flips bits in 40 bytes from the middle on. What the decoder notices of that depends on the
    // data, so the table below leaves the outcome of this file open.
    for (size_t i = full.size() / 2; i < full.size() / 2 + 40; ++i) damaged[i] = char(damaged[i] ^ 0x5A);
    write_file(dir / "damaged.jpg", damaged);
    // A marker in the middle of the data, where the library cannot but see the damage.
    write_file(dir / "stray.jpg", full.substr(0, full.size() / 2) + "\xFF\xD5" + full.substr(full.size() / 2));
    // Noise at the highest quality: long codes and values that do not fit the fast decoder's tables,
    // with the library's standard tables and with optimised ones.
    ImageFileOptions best = q444;
    best.jpeg_quality = 100;
    for (bool optimize : {false, true}) {
        best.jpeg_optimize = optimize;
        ImageFile* f = create_image_file(dir / (optimize ? "noise.jpg" : "noise-std.jpg"), kind_by_extension, w, h,
                                         color_rgb8, &best);
        ASSERT_NE(f, nullptr);
        // Fixed seeds give the same noise on every run.
        std::mt19937 rng(optimize ? 1u : 2u);
        std::vector<uint8_t> row(size_t(w) * 3);
        for (int y = 0; y < h; ++y) {
            for (uint8_t& v : row) v = uint8_t(rng());
            ASSERT_TRUE(write_image_line(f, row.data()));
        }
        // The file has to be closed before the loads below read it.
        ASSERT_TRUE(close_image_file(f));
    }
    struct Case {
        const char* name;
        int fast, gave_up;  // scans the fast Huffman decoder takes and gives back (-1: either)
        int damage;         // as reported by the library alone; -1: whatever it reports
    };
    const Case cases[] = {{"420.jpg", 1, 0, damage_none},      {"444.jpg", 1, 0, damage_none},
                          {"gray.jpg", 1, 0, damage_none},     {"cmyk.jpg", 1, 0, damage_none},
                          {"noise.jpg", 1, 0, damage_none},    {"noise-std.jpg", 1, 0, damage_none},
                          {"restart.jpg", 1, 0, damage_none},  {"progressive.jpg", 0, 0, damage_none},
                          {"cut.jpg", 1, 1, damage_cut_short}, {"damaged.jpg", 1, -1, -1},
                          {"stray.jpg", 1, 1, damage_corrupt}};
    // The whole image ahead at once, and the fewest rows of blocks (the helper waits on the reader).
    AtScopeEnd default_budget([] { jpeg_ahead_set_budget(size_t(16) << 20); });
    // Each file is loaded on one thread as the reference, then on two, under both budgets.
    for (size_t budget : {size_t(16) << 20, size_t(0)})
        for (const Case& c : cases) {
            jpeg_ahead_set_budget(budget);
            // Discards what earlier loads have reported, so that the next reading speaks of the
            // following load alone.
            last_image_damage();
            TiledImage* one = load_tiled_image(dir / c.name, 64, nullptr, 1);
            const ImageDamage damage = last_image_damage();
            if (c.damage >= 0) {
                EXPECT_EQ(damage, c.damage) << c.name;
            }
            // These counters run on through the whole process. Taken between the two loads, they
            // leave the one-thread load out of the differences below.
            const int scans = jpeg_huffman_scans(), gave_up = jpeg_huffman_gave_up();
            TiledImage* two = load_tiled_image(dir / c.name, 64, nullptr, 2);
            EXPECT_EQ(last_image_damage(), damage) << c.name;
            EXPECT_EQ(jpeg_huffman_scans() - scans, c.fast) << c.name;
            if (c.gave_up >= 0) {
                EXPECT_EQ(jpeg_huffman_gave_up() - gave_up, c.gave_up) << c.name;
            }
            // Both must exist before same_pixels looks into them.
            ASSERT_NE(one, nullptr) << c.name;
            ASSERT_NE(two, nullptr) << c.name;
            EXPECT_TRUE(same_pixels(one, two)) << c.name << " " << budget;
            tiled_image_free(one);
            tiled_image_free(two);
        }
}

// Damaged entropy data, wherever it is damaged: two threads (the fast Huffman decoder, or the
// library once it gives up) load what one thread (the library alone) loads, or fail alike, and
// report the same damage.
TEST(LoadTiledImage, DamagedJpegDataLoadsAsWithOneThread)
{
    TempDir dir;
    ImageFileOptions options;
    options.jpeg_quality = 95;
    ASSERT_TRUE(write_pattern(dir / "plain.jpg", 160, 120, color_rgb8, &options));
    write_restart_jpeg(dir / "restart.jpg", 160, 120, 3);
    // The starting value for the difference at the end, as earlier tests may have raised the
    // counter.
    int gave_up = jpeg_huffman_gave_up();
    for (const char* name : {"plain.jpg", "restart.jpg"}) {
        const std::string good = read_file(dir / name);
        // 0xFFDA is JPEG's start-of-scan marker.
        const size_t data_start = good.find("\xFF\xDA");  // the scan header; its data follows
        ASSERT_NE(data_start, std::string::npos);
        // Seeded anew for each file, so the name and index in a failure message lead back to the
        // same damage.
        std::mt19937 rng(11);
        for (int i = 0; i < 60; ++i) {
            std::string bad = good;
            const int flips = 1 + int(rng() % 4);
            for (int f = 0; f < flips; ++f) {
                // 14 skips the marker's two bytes and the 12 of a scan header with three
                // components. The largest result is good.size() - 3, which leaves the end marker
                // in the last two bytes alone.
                const size_t at = data_start + 14 + rng() % (good.size() - data_start - 16);
                bad[at] = char(i % 3 == 0 ? 0xFF : rng());  // every third one: a stray marker byte
            }
            // One in ten: i = 9, 19 and so on up to 59, six for each file. The cut falls somewhere
            // in the scan data, on top of the flipped bytes.
            if (i % 10 == 9) bad.resize(data_start + 14 + rng() % (good.size() - data_start - 16));  // cut short
            write_file(dir / "bad.jpg", bad);
            last_image_damage();
            TiledImage* one = load_tiled_image(dir / "bad.jpg", 64, nullptr, 1);
            const ImageDamage damage = last_image_damage();
            TiledImage* two = load_tiled_image(dir / "bad.jpg", 64, nullptr, 2);
            // Stops the test if only one load failed, so the check of one below stands for both.
            ASSERT_EQ(one == nullptr, two == nullptr) << name << " " << i;
            EXPECT_EQ(last_image_damage(), damage) << name << " " << i;
            if (one) {
                EXPECT_TRUE(same_pixels(one, two)) << name << " " << i;
            }
            tiled_image_free(one);
            tiled_image_free(two);
        }
    }
    // Out of 120 loads on two threads. Without this the test could pass with the fallback hardly
    // used.
    EXPECT_GT(jpeg_huffman_gave_up() - gave_up, 20);  // the damage reached the fallback often
}

TEST(OpenFileRegistry, MoreFilesThanTheLimitStayUsable)
{
    TempDir dir;
    // The limit holds for the whole process. Restoring it at scope end also works when an ASSERT
    // leaves the test early.
    AtScopeEnd default_limit([] { registry_set_limit(0); });
    registry_set_limit(8);
    const int files = 20, w = 24, h = 40;
    std::vector<ImageFile*> writers;
    for (int i = 0; i < files; ++i) {
        writers.push_back(
            create_image_file(dir / ("t" + std::to_string(i) + ".jpg"), kind_by_extension, w, h, color_gray8));
        ASSERT_NE(writers.back(), nullptr);
        // From the ninth file on, creating one has to close another underneath while its ImageFile
        // stays valid.
        EXPECT_LE(registry_open_count(), 8);
    }
    // One row for each file in turn: every pass needs all 20 files with at most 8 open, so files
    // are closed and reopened halfway through being written.
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < files; ++i) {
            // A flat gray of its own for each file, from 0 to 190, which JPEG changes very little.
            std::vector<uint8_t> row(size_t(w), uint8_t(i * 10));
            ASSERT_TRUE(write_image_line(writers[size_t(i)], row.data()));
            ASSERT_LE(registry_open_count(), 8);
        }
    for (ImageFile* f : writers) EXPECT_TRUE(close_image_file(f));
    // Closing the files has to empty the registry as well, including those it had closed itself.
    EXPECT_EQ(registry_open_count(), 0);

    std::vector<ImageFile*> readers;
    for (int i = 0; i < files; ++i) readers.push_back(open_image_file(dir / ("t" + std::to_string(i) + ".jpg")));
    int closed = 0;
    for (ImageFile* f : readers) closed += registry_is_open(*f) ? 0 : 1;
    // With 20 readers and 8 places at least 12 must be closed; more would be allowed.
    EXPECT_GE(closed, files - 8);
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < files; ++i) {
            ASSERT_TRUE(read_image_line(readers[size_t(i)], row.data()));
            // The files' values lie 10 apart, so a tolerance of 1 absorbs JPEG rounding and still
            // catches a row read from the wrong file.
            ASSERT_NEAR(row[size_t(w) - 1], i * 10, 1) << "file " << i << " row " << y;
        }
    for (ImageFile* f : readers) close_image_file(f);
    // 0 goes back to the default limit, of which the checks below fix only the range.
    registry_set_limit(0);
    EXPECT_GE(registry_limit(), 1);
    EXPECT_LE(registry_limit(), 2032);
}

}  // namespace
