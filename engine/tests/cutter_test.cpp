/*
 * Runs cut_image on small generated images in a temporary folder and checks its return value, its
 * console text and the size, format or pixels of the files it writes. Each test builds its jobs
 * with job_for, whose message callback appends to the fixture's `said`. take() hands that text
 * over and empties it, so calling it just before a run discards older output and lets the next
 * take() be compared exactly. Inputs follow a fixed pixel formula, which makes expected values
 * computable by hand.
 */
#include "engine/cutter/cutter.h"
#include "engine/imagefile/imagefile.h"
#include "engine/tests/fixtures.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Writes an image whose pixel (x, y) has every channel = (x + 3 y) mod 251 (times 257 for 16-bit).
void write_image(const std::string& path, int w, int h, ColorFormat format)
{
    ImageFileOptions o;
    o.jpeg_quality = 100;
    o.jpeg_sampling_h = o.jpeg_sampling_v = 1;
    ImageFile* f = create_image_file(path, kind_by_extension, w, h, format, &o);
    // A failed ASSERT returns from this helper only, so the calling test carries on and meets a
    // missing or incomplete input.
    ASSERT_TRUE(f) << path;
    int channels = 0, bits = 0;
    color_format_layout(format, channels, bits);
    std::vector<uint16_t> row(size_t(w) * channels);
    std::vector<uint8_t> bytes(row.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // The modulus keeps v within 0 to 250, so it fits a byte, and v * 257 peaks at
                // 64250, within 16 bits. The product repeats the byte: 11 becomes 2827, or 0x0B0B.
                int v = (x + 3 * y) % 251;
                row[size_t(x) * channels + c] = uint16_t(v * 257);
                bytes[size_t(x) * channels + c] = uint8_t(v);
            }
        // The cast gives both arms of the conditional a common type, since the two buffers have
        // different element types.
        ASSERT_TRUE(write_image_line(f, bits == 16 ? static_cast<void*>(row.data()) : bytes.data()));
    }
    ASSERT_TRUE(close_image_file(f));
}

}  // namespace

// Jobs made here report their console lines into `said`.
class CutterTest : public ::testing::Test {
protected:
    CutJob job_for(const std::string& in, const std::string& out, int tile)
    {
        CutJob j;
        j.input_path = in;
        j.output_pattern = out;
        j.tile_width = tile;
        // The job keeps a raw pointer to the fixture, which the message callback casts back. A
        // test that puts another object in progress.user must also replace that callback.
        j.progress.user = this;
        j.progress.message = [](void* u, const char* text) { static_cast<CutterTest*>(u)->said += text; };
        return j;
    }
    // What was said since the last call.
    std::string take() { return std::exchange(said, std::string()); }

    std::string said;
};

TEST_F(CutterTest, GridEdgesAndNames)
{
    TempDir dir;
    write_image(dir / "in.trw", 2000, 1000, color_rgb8);
    // 2000x1000 in 512 pixel tiles rounds up to 4 columns and 2 rows. The last column keeps 2000 -
    // 3 * 512 = 464 pixels and the last row 1000 - 512 = 488. Numbering starts at 1, with %v as
    // the row and %0h as the zero-padded column.
    CutJob j = job_for(dir / "in.trw", dir / "t/%v/%0h.jpg", 512);
    take();
    ASSERT_TRUE(cut_image(j));
    EXPECT_EQ(take(), "inputimage:  " + (dir / "in.trw") + " - 2000x1000 - RGB\noutputtiles: " +
                          (dir / "t/%v/%0h.jpg") + " - 4x2 (8) tiles - RGB\nmaking tiles...\n");
    ImageInfo corner = image_info(dir / "t/2/04.jpg");
    EXPECT_EQ(corner.width, 464);
    EXPECT_EQ(corner.height, 488);
    EXPECT_EQ(image_info(dir / "t/1/01.jpg").width, 512);
    EXPECT_FALSE(file_exists(dir / "t/3/01.jpg"));
    EXPECT_FALSE(file_exists(dir / "t/1/05.jpg"));

    // A tile wider than the image gives a single output, so the pattern needs no placeholders and
    // the console text says "image" instead of "tiles".
    CutJob single = job_for(dir / "in.trw", dir / "one.tif", 4000);
    // Level 1 drops the informational lines; errors still come through, as FailuresAreReported
    // relies on.
    single.display_level = 1;
    take();
    ASSERT_TRUE(cut_image(single));
    EXPECT_EQ(take(), "");
    single.display_level = 0;
    take();
    ASSERT_TRUE(cut_image(single));
    EXPECT_EQ(take(), "inputimage:  " + (dir / "in.trw") + " - 2000x1000 - RGB\noutputimage: " + (dir / "one.tif") +
                          " - 2000x1000 - RGB\nmaking image...\n");
}

TEST_F(CutterTest, OutputColourFormats)
{
    TempDir dir;
    write_image(dir / "in.tif", 40, 20, color_rgba16);
    // The input has 16 bits and alpha, so each flag has something to remove. JPEG outputs end up
    // as color_rgb8 with neither flag set, and the extension matches in any letter case.
    struct Case {
        const char* out;
        bool to_8bit, no_alpha;
        ColorFormat expected;
    } cases[] = {
        {"a.jpg", false, false, color_rgb8}, {"b.tif", false, false, color_rgba16},
        {"c.tif", true, false, color_rgba8}, {"d.tif", false, true, color_rgb16},
        {"e.tif", true, true, color_rgb8},   {"f.JPEG", false, false, color_rgb8},
        // Only the file's own extension makes a JPEG: a folder named like one does not.
        {"g.jpg.tiles/g.tif", false, false, color_rgba16},
    };
    for (const Case& c : cases) {
        CutJob j = job_for(dir / "in.tif", dir / c.out, 64);
        j.quiet = true;
        j.to_8bit = c.to_8bit;
        j.no_alpha = c.no_alpha;
        ASSERT_TRUE(cut_image(j)) << c.out;
        EXPECT_EQ(image_info(dir / c.out).format, c.expected) << c.out;
    }
    // The high bytes survive narrowing: pixel (5, 2) has the value 11.
    ImageFile* f = open_image_file(dir / "c.tif");
    ASSERT_TRUE(f);
    std::vector<uint8_t> row(f->row_bytes);
    // Rows arrive in order into the same buffer, so the third read leaves row 2 there.
    read_image_line(f, row.data());
    read_image_line(f, row.data());
    read_image_line(f, row.data());
    // Four 8-bit channels per pixel put the first channel of pixel 5 at byte 20; its value is 5 +
    // 3 * 2 = 11.
    EXPECT_EQ(row[5 * 4], 11);
    close_image_file(f);
}

TEST_F(CutterTest, ResizeArithmetic)
{
    TempDir dir;
    write_image(dir / "in.trw", 400, 300, color_rgb8);
    // A side of -1 is derived from the other: width 100 of 400 gives height 75. With fit, the two
    // sides are a bounding box and the ratio is kept, so 50x100 yields 50x37, with 37.5 rounded
    // down. Without fit, two given sides are used as they are.
    struct Case {
        int w, h;
        bool fit;
        int ew, eh;
    } cases[] = {{100, -1, false, 100, 75},
                 {-1, 150, false, 200, 150},
                 {100, 100, true, 100, 75},
                 {50, 100, true, 50, 37},
                 {80, 20, false, 80, 20}};
    for (const Case& c : cases) {
        CutJob j = job_for(dir / "in.trw", dir / "out.trw", 4096);
        j.quiet = true;
        j.resize = true;
        j.output_width = c.w;
        j.output_height = c.h;
        j.fit = c.fit;
        ASSERT_TRUE(cut_image(j));
        ImageInfo i = image_info(dir / "out.trw");
        EXPECT_EQ(i.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(i.height, c.eh) << c.w << "x" << c.h;
    }
    CutJob bad = job_for(dir / "in.trw", dir / "out.trw", 64);
    bad.resize = true;
    bad.output_width = bad.output_height = 10;
    bad.filter = ResizeFilter(3);
    take();
    EXPECT_FALSE(cut_image(bad));
    // Searches for the line instead of comparing the whole text, so other console output does not
    // matter here.
    EXPECT_NE(take().find("ERROR: unknown resampling filter 3\n"), std::string::npos);
}

TEST_F(CutterTest, HooksSeeRowsAndTileOffsets)
{
    TempDir dir;
    write_image(dir / "in.tif", 30, 20, color_gray8);
    struct Seen {
        int rows = 0, last_done = 0, last_total = 0, starts = 0;
        std::vector<std::pair<double, double>> offsets;
    } seen;
    CutJob j = job_for(dir / "in.tif", dir / "g_%h_%v.tif", 10);
    j.display_level = 1;
    j.progress.user = &seen;
    // The inherited callback would cast `seen` to a CutterTest, so it has to go once progress.user
    // points elsewhere.
    j.progress.message = nullptr;
    j.tile_user = &seen;
    j.progress.set_weights = [](void* u, int, const int*) { static_cast<Seen*>(u)->starts++; };
    j.progress.progress = [](void* u, long long done, long long total) {
        auto s = static_cast<Seen*>(u);
        s->rows++, s->last_done = done, s->last_total = total;
    };
    // Offsets run from the image centre to the tile centre, as a fraction of the image size. The
    // first tile is centred on (5, 5) in a 30x20 image: (5 - 15) / 30 = -1/3 and (5 - 10) / 20 =
    // -0.25. The second has a horizontal offset of 0, so columns advance before rows.
    j.tile_hook = [](void* u, const char*, double h, double v) { static_cast<Seen*>(u)->offsets.push_back({h, v}); };
    ASSERT_TRUE(cut_image(j));
    EXPECT_EQ(seen.starts, 1);
    EXPECT_EQ(seen.rows, 21);  // every row, then (1, 1) at the end
    EXPECT_EQ(seen.last_done, 1);
    ASSERT_EQ(seen.offsets.size(), 6u);
    EXPECT_DOUBLE_EQ(seen.offsets[0].first, -1.0 / 3);
    EXPECT_DOUBLE_EQ(seen.offsets[0].second, -0.25);
    EXPECT_DOUBLE_EQ(seen.offsets[1].first, 0);
    EXPECT_EQ(image_info(dir / "g_3_2.tif").format, color_gray8);
}

TEST_F(CutterTest, TiledInput)
{
    TempDir dir;
    // Tiles of 10 cover 25x14 as 3 columns by 2 rows, the last column 5 wide and the last row 4
    // high. Tile 2_2 is left out on purpose: the cut reports it but still succeeds at full width.
    for (int v = 1; v <= 2; ++v)
        for (int h = 1; h <= 3; ++h)
            if (!(v == 2 && h == 2))
                write_image(dir / ("in_" + std::to_string(v) + "_" + std::to_string(h) + ".trw"), h == 3 ? 5 : 10,
                            v == 2 ? 4 : 10, color_rgb8);
    CutJob j = job_for(dir / "in_%v_%h.trw", dir / "out.trw", 100);
    j.tiled_input = true;
    j.input_tile_width = j.input_tile_height = 10;
    j.input_width = 25;
    j.input_height = 14;
    take();
    ASSERT_TRUE(cut_image(j));
    std::string out = take();
    EXPECT_NE(out.find("inputtiles:  " + (dir / "in_%v_%h.trw") + " - 3x2 tiles - RGB\n"), std::string::npos);
    EXPECT_NE(out.find("ERROR: unable to open inputimage " + (dir / "in_2_2.trw") + "\n"), std::string::npos);
    EXPECT_EQ(image_info(dir / "out.trw").width, 25);

    CutJob bad = j;
    bad.input_tile_height = 0;
    take();
    EXPECT_FALSE(cut_image(bad));
    // Restores the height so that the zero image width is the only bad value. With equal tile
    // sides the message prints one number, 10, instead of 10x0.
    bad.input_tile_height = 10;
    bad.input_width = 0;
    EXPECT_FALSE(cut_image(bad));
    EXPECT_EQ(take(),
              "ERROR: tiled input - invalid or bad arguments: imagesize=25x14 tilesize=10x0\n"
              "ERROR: tiled input - invalid or bad arguments: imagesize=0x14 tilesize=10\n");
}

TEST_F(CutterTest, FailuresAreReported)
{
    TempDir dir;
    CutJob missing = job_for(dir / "none.jpg", dir / "o.jpg", 64);
    take();
    EXPECT_FALSE(cut_image(missing));
    EXPECT_EQ(take(), "ERROR: unable to open inputimage " + (dir / "none.jpg") + "\n");
    write_image(dir / "in.trw", 8, 8, color_rgb8);
    // A plain file stands where the output pattern needs a folder, so the tile cannot be created.
    write_file(dir / "blocker", "x");
    CutJob blocked = job_for(dir / "in.trw", dir / "blocker/t.jpg", 64);
    // Without the informational lines, the error is the whole text and can be compared exactly.
    blocked.display_level = 1;
    take();
    EXPECT_FALSE(cut_image(blocked));
    EXPECT_EQ(take(), "ERROR: unable to create file " + (dir / "blocker/t.jpg") + "\n");
    CutJob zero = job_for(dir / "in.trw", dir / "z.jpg", 0);
    EXPECT_FALSE(cut_image(zero));
}
