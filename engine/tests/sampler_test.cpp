// The converter's fixed-point samplers: every kernel, through the cursor and through a pinned image,
// under every setting of the vector switch, against a plain per-channel reference; sampling down the
// columns against sampling row by row; and pinning.
#include "engine/cubeshift/sampler.h"
#include "engine/cubeshift/columns.h"
#include "engine/cubeshift/geometry.h"
#include "engine/cubeshift/psampler.h"
#include "engine/cubeshift/render.h"
#include "engine/tests/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// The sampler's result for one position, computed the plain way: 16 fetches through the cursor's
// rules, catmull_rom_fixed along x then y per channel.
void reference_bicubic(TileCursor* c, bool wide, int32_t xf, int32_t yf, uint8_t* out)
{
    const int ix = xf >> 8, iy = yf >> 8, fx = xf & 255, fy = yf & 255;
    const int order[3] = {2, 1, 0};  // R, G, B of B, G, R, A bytes
    for (int ch = 0; ch < 3; ++ch) {
        int32_t col[4];
        for (int k = 0; k < 4; ++k) {
            int32_t p[4];
            for (int j = 0; j < 4; ++j) {
                const uint8_t* px = tile_cursor_fetch(c, ix - 1 + j, iy - 1 + k);
                p[j] = wide ? reinterpret_cast<const uint16_t*>(px)[ch] : px[order[ch]] * 257;
            }
            col[k] = catmull_rom_fixed(p[0], p[1], p[2], p[3], fx);
        }
        int32_t v = catmull_rom_fixed(col[0], col[1], col[2], col[3], fy);
        if (wide) {
            v = std::clamp(v, 0, 65535);
            reinterpret_cast<uint16_t*>(out)[ch] = uint16_t(v);
        } else {
            out[ch] = uint8_t(std::clamp((v + 127) >> 8, 0, 255));
        }
    }
}

void reference_bilinear(TileCursor* c, bool wide, int32_t xf, int32_t yf, uint8_t* out)
{
    const int ix = xf >> 8, iy = yf >> 8;
    const uint32_t fx = uint32_t(xf & 255), fy = uint32_t(yf & 255);
    const int order[3] = {2, 1, 0};
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t p[4];
        for (int k = 0; k < 4; ++k) {
            const uint8_t* px = tile_cursor_fetch(c, ix + (k & 1), iy + (k >> 1));
            p[k] = wide ? reinterpret_cast<const uint16_t*>(px)[ch] : px[order[ch]];
        }
        uint32_t top = p[0] * (256 - fx) + p[1] * fx, bottom = p[2] * (256 - fx) + p[3] * fx;
        uint32_t v = (top * (256 - fy) + bottom * fy) >> 16;
        if (wide)
            reinterpret_cast<uint16_t*>(out)[ch] = uint16_t(v);
        else
            out[ch] = uint8_t(v);
    }
}

// Positions everywhere that matters: inside tiles, across tile edges, around the wrap and beyond the
// top and bottom rows.
std::vector<std::pair<int32_t, int32_t>> test_positions(const TiledImage* img)
{
    std::mt19937 rng(7);
    std::vector<std::pair<int32_t, int32_t>> pos;
    const int w = img->width, h = img->height;
    for (int i = 0; i < 3000; ++i) pos.push_back({int32_t(rng() % (w * 256)), int32_t(rng() % (h * 256))});
    for (int x : {-2, -1, 0, 1, 1022, 1023, 1024, 1025, w - 2, w - 1, w})
        for (int y : {-3, -1, 0, 1, 1022, 1023, 1024, h - 2, h - 1, h, h + 2})
            pos.push_back({x * 256 + int32_t(rng() % 256) - 128, y * 256 + int32_t(rng() % 256)});
    return pos;
}

// Owns the images, cursors and pins a test makes, and lets go of them whatever the test's outcome
// (a pin left behind would keep the next test from pinning).
class Sampling : public ::testing::Test {
protected:
    void SetUp() override { pagestore_init(0, nullptr); }
    void TearDown() override
    {
        for (auto& p : pins_) unpin_image(*p);
        for (TileCursor* c : cursors_) tile_cursor_free(c);
        for (TiledImage* i : images_) tiled_image_free(i);
    }

    // An image of random pixels over several tiles (by default 3 x 2 with the last column and row narrow).
    TiledImage* random_image(PixelTypeCode code, unsigned seed, int width = 2100, int height = 1300, int tile = 1024)
    {
        TiledImage* img = tiled_image_create(width, height, code, tile);
        std::mt19937 rng(seed);
        for (int i = 0; i < img->tiles_across * img->tiles_down; ++i) {
            uint8_t* d = static_cast<uint8_t*>(pagestore_getmem_or_die(img->tiles[i].handle));
            for (int32_t k = 0; k < img->tiles[i].handle->size; ++k) d[k] = uint8_t(rng());
            pagestore_release(img->tiles[i].handle);
        }
        images_.push_back(img);
        return img;
    }
    TileCursor* cursor(TiledImage* img, int voffset = 0, bool clamp = false)
    {
        cursors_.push_back(tile_cursor_create(img, voffset, clamp));
        return cursors_.back();
    }
    // Frees a cursor before the test ends (its tiles become free to pin).
    void drop(TileCursor* c)
    {
        cursors_.erase(std::find(cursors_.begin(), cursors_.end(), c));
        tile_cursor_free(c);
    }
    PinnedImage* new_pin()
    {
        pins_.push_back(std::make_unique<PinnedImage>());
        return pins_.back().get();
    }

private:
    std::vector<TiledImage*> images_;
    std::vector<TileCursor*> cursors_;
    std::vector<std::unique_ptr<PinnedImage>> pins_;
};

}  // namespace

TEST(SamplerKernel, CatmullRomFixedPoint)
{
    // A constant stays constant at every fraction; fraction 0 gives p1 exactly.
    for (int f = 0; f < 256; ++f) EXPECT_EQ(catmull_rom_fixed(51400, 51400, 51400, 51400, f), 51400);
    EXPECT_EQ(catmull_rom_fixed(0, 1000, 5000, 9000, 0), 1000);
    // Half way along a straight line is the middle; the kernel overshoots at a step.
    EXPECT_EQ(catmull_rom_fixed(0, 1000, 2000, 3000, 128), 1500);
    EXPECT_GT(catmull_rom_fixed(0, 0, 65535, 65535, 64), 0);
    EXPECT_LT(catmull_rom_fixed(0, 0, 65535, 65535, 32), 65535 / 4);
    EXPECT_LT(catmull_rom_fixed(65535, 0, 0, 65535, 128), 0);
}

TEST_F(Sampling, EveryKernelMatchesThePlainComputation)
{
    for (PixelTypeCode code : {pixel_rgba8, pixel_rgba16}) {
        TiledImage* img = random_image(code, unsigned(code));
        const bool wide = code == pixel_rgba16;
        const size_t px = wide ? 6 : 3;
        auto pos = test_positions(img);
        std::vector<int32_t> xf, yf;
        for (auto& p : pos) xf.push_back(p.first), yf.push_back(p.second);
        const int n = int(pos.size());
        for (int voffset : {0, 40})
            for (bool clamp : {true, false})
                for (bool bilinear : {false, true}) {
                    TileCursor* ref_cursor = cursor(img, voffset, clamp);
                    std::vector<uint8_t> expected(size_t(n) * px);
                    for (int i = 0; i < n; ++i)
                        (bilinear ? reference_bilinear : reference_bicubic)(ref_cursor, wide, xf[size_t(i)],
                                                                            yf[size_t(i)], &expected[size_t(i) * px]);
                    drop(ref_cursor);

                    // Through the cursor and through a pinned image, whichever kernel the switch picks.
                    std::vector<uint8_t> got(size_t(n) * px);
                    for (unsigned off : vector_settings) {
                        VectorTargetsOff setting(off);
                        SampleSource by_cursor;
                        by_cursor.cursor = cursor(img, voffset, clamp);
                        std::fill(got.begin(), got.end(), 0);
                        sample_row(by_cursor, bilinear, xf.data(), yf.data(), n, got.data());
                        EXPECT_EQ(got, expected)
                            << code << " cursor " << voffset << clamp << bilinear << " " << vector_setting_name(off);
                        drop(by_cursor.cursor);

                        PinnedImage* pin = new_pin();
                        ASSERT_TRUE(pin_image(img, *pin, voffset, clamp));
                        SampleSource pinned;
                        pinned.pinned = pin;
                        std::fill(got.begin(), got.end(), 0);
                        sample_row(pinned, bilinear, xf.data(), yf.data(), n, got.data());
                        EXPECT_EQ(got, expected)
                            << code << " pinned " << voffset << clamp << bilinear << " " << vector_setting_name(off);
                        unpin_image(*pin);
                        unpin_image(*pin);  // safe twice
                    }

                    // Each vector kernel the processor has, with every length of a short last step.
                    PinnedImage* pin = new_pin();
                    ASSERT_TRUE(pin_image(img, *pin, voffset, clamp));
                    const unsigned has = vector_supported_targets();
                    for (int shorter = 1; shorter <= 5 && !wide && !bilinear; ++shorter) {
                        const int m = n - shorter;
                        PinnedReader rd{pin};
                        auto check = [&](const char* kernel) {
                            EXPECT_TRUE(std::equal(got.begin(), got.begin() + m * 3, expected.begin())) << kernel;
                            EXPECT_TRUE(std::all_of(got.begin() + m * 3, got.end(), [](uint8_t b) { return b == 0; }))
                                << kernel << " wrote past the end";
                        };
                        if (has & vector_avx2) {
                            std::fill(got.begin(), got.end(), 0);
                            bicubic8_avx2(rd, xf.data(), yf.data(), m, got.data());
                            check("avx2");
                        }
                        if (has & vector_avx512) {
                            std::fill(got.begin(), got.end(), 0);
                            bicubic8_avx512(rd, xf.data(), yf.data(), m, got.data());
                            check("avx512");
                        }
                        if ((has & vector_avx512) && (has & vector_avx512_vbmi)) {
                            std::fill(got.begin(), got.end(), 0);
                            bicubic8_vbmi(rd, xf.data(), yf.data(), m, got.data());
                            check("avx512 (five pixels a step where possible)");
                        }
                    }
                    unpin_image(*pin);
                }
    }
}

// The faces around the horizon are sampled a run of rows at a time down the columns; whatever rows a
// run holds, the samples must be those of the row-by-row kernel.
TEST_F(Sampling, SamplingDownTheColumnsMatchesRowByRow)
{
    struct Case {
        int width, height, tile, size;
    };
    // A full sphere with small tiles, and a partial panorama whose horizon faces reach the black above
    // and below it; odd face sizes leave a short last group of columns.
    for (const Case& c : {Case{2048, 1024, 256, 651}, Case{2048, 700, 512, 903}}) {
        TiledImage* img = random_image(pixel_rgba8, 11, c.width, c.height, c.tile);
        if (!column_sampling_available(img)) GTEST_SKIP() << "the processor lacks AVX2";
        RenderContext ctx;
        ctx.image = img;
        ctx.geometry = source_geometry(c.width, c.height);
        const int voffset = ctx.geometry.voffset;
        const bool clamp = ctx.geometry.clamp;
        PinnedImage* pin = new_pin();
        ASSERT_TRUE(pin_image(img, *pin, voffset, clamp));
        SampleSource pinned;
        pinned.pinned = pin;
        for (int face = 0; face < 6; ++face) {
            FaceRender f;
            const CubeFace& cf = cube_faces[face];
            face_render_init(f, ctx, face, cf.rx, cf.ry, cf.rz, 90, c.size, c.size);
            EXPECT_EQ(f.by_columns, face < face_up);
            // Every run of 8 rows down the face (the last one short), a run longer than one pass
            // takes, rows too far apart for one group's rows, rows upwards and a single row.
            std::vector<std::vector<int>> runs;
            for (int r = 0; r < c.size; r += 8) {
                runs.push_back({});
                for (int i = r; i < std::min(r + 8, c.size); ++i) runs.back().push_back(i);
            }
            runs.push_back({});
            for (int i = 300; i < 300 + max_column_rows + 5; ++i) runs.back().push_back(i);
            runs.push_back({0, 9, 18, 27});
            runs.push_back({20, 19, 18, 17, 16, 15});
            runs.push_back({c.size / 2});
            const size_t n = size_t(c.size);
            for (const std::vector<int>& run : runs) {
                const int rows = int(run.size());
                std::vector<int32_t> xs(n * rows), ys(n * rows);
                std::vector<uint8_t> expected(n * 3 * rows), got(n * 3 * rows, 0);
                std::vector<int32_t*> xf, yf;
                std::vector<uint8_t*> out;
                for (int i = 0; i < rows; ++i) {
                    xf.push_back(&xs[n * i]);
                    yf.push_back(&ys[n * i]);
                    out.push_back(&got[n * 3 * i]);
                    face_row_positions(f, run[size_t(i)], xf.back(), yf.back());
                    sample_row(pinned, false, xf.back(), yf.back(), c.size, &expected[n * 3 * i]);
                }
                // Five pixels a register where the processor has AVX512-VBMI, and two with AVX2.
                for (unsigned off : {0u, unsigned(vector_avx512_vbmi)}) {
                    VectorTargetsOff setting(off);
                    std::fill(got.begin(), got.end(), 0);
                    sample_rows_by_columns(pinned, rows, xf.data(), yf.data(), c.size, out.data());
                    ASSERT_EQ(got, expected)
                        << c.height << " face " << face << " rows from " << run[0] << " " << vector_setting_name(off);
                }
                if (run[0] == 296 || rows == 1) {  // and through the cursor, which needs the tiles free
                    unpin_image(*pin);
                    SampleSource by_cursor;
                    by_cursor.cursor = cursor(img, voffset, clamp);
                    for (unsigned off : {0u, unsigned(vector_avx512_vbmi)}) {
                        VectorTargetsOff setting(off);
                        std::fill(got.begin(), got.end(), 0);
                        sample_rows_by_columns(by_cursor, rows, xf.data(), yf.data(), c.size, out.data());
                        ASSERT_EQ(got, expected) << c.height << " face " << face << " cursor, rows from " << run[0]
                                                 << " " << vector_setting_name(off);
                    }
                    drop(by_cursor.cursor);
                    ASSERT_TRUE(pin_image(img, *pin, voffset, clamp));
                }
            }
        }
        unpin_image(*pin);
    }
}

TEST_F(Sampling, PinningNeedsEveryTileFree)
{
    TiledImage* img = random_image(pixel_rgba8, 3);
    TileCursor* c = cursor(img);
    tile_cursor_fetch(c, 5, 5);  // the cursor holds a tile: no pin
    PinnedImage* pin = new_pin();
    EXPECT_FALSE(pin_image(img, *pin));
    EXPECT_TRUE(pin->tiles.empty());
    drop(c);
    EXPECT_TRUE(pin_image(img, *pin));
    EXPECT_EQ(pin->tiles.size(), 6u);
}
