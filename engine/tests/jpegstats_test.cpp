// The writer's own symbol count must give the very file libjpeg's optimising pass gives.
#include "engine/imagefile/jpegstats.h"
#include "engine/tests/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class Content { noise, gradient, flat, sparse };

struct Case {
    const char* name;
    int width, height, components, h_samp, v_samp, quality;
    Content content;
    bool progressive;
};

// The generator starts from the same seed on each call and steps once per sample whatever the
// content, so a failing case comes back with the same pixels.
std::vector<uint8_t> pixels(const Case& c)
{
    std::vector<uint8_t> p(size_t(c.width) * c.height * c.components);
    uint32_t seed = 7;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int k = 0; k < c.components; ++k) {
                seed = seed * 1664525u + 1013904223u;
                int v = 0;
                switch (c.content) {
                    // The top byte is used because the low bits of such a generator repeat
                    // quickly: with odd multiplier and increment, the lowest bit just alternates.
                    case Content::noise: v = int(seed >> 24); break;
                    // The mask wraps rather than clamps, which puts sharp jumps into the ramp: at
                    // width 300, x = 299 gives 254, and in row 1 the added 3 makes 257, stored as
                    // 1.
                    case Content::gradient: v = (x * 255 / c.width + y * 3 + k * 40) & 255; break;
                    case Content::flat: v = 90 + k; break;
                    // Mostly flat with rare spikes: long zero runs (ZRL) and blocks with only a DC.
                    case Content::sparse: v = (seed >> 20) % 97 == 0 ? 255 : 128; break;
                }
                p[(size_t(y) * c.width + x) * c.components + k] = uint8_t(v);
            }
    return p;
}

std::vector<uint8_t> compress(const Case& c, const std::vector<uint8_t>& p, bool fast, bool* took_over)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer of size 0 makes jpeg_mem_dest allocate and grow its own, which the caller must
    // free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(c.width);
    cinfo.image_height = JDIMENSION(c.height);
    cinfo.input_components = c.components;
    cinfo.in_color_space = c.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset sampling and
    // coding options, so the overrides come after.
    jpeg_set_defaults(&cinfo);
    // Only component 0 is changed. The chroma components keep their default 1x1, so 2,2 here means
    // 4:2:0 and 2,1 means 4:2:2.
    cinfo.comp_info[0].h_samp_factor = c.h_samp;
    cinfo.comp_info[0].v_samp_factor = c.v_samp;
    cinfo.optimize_coding = TRUE;
    jpeg_set_quality(&cinfo, c.quality, TRUE);
    if (c.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // With fast false the call is skipped and the library counts the symbols itself. The request
    // comes after the start and before the first scanline, so no coefficients have passed yet.
    bool used = fast && jpeg_use_fast_statistics(&cinfo);
    if (took_over) *took_over = used;
    for (int y = 0; y < c.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(&p[size_t(y) * c.width * c.components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

TEST(JpegStatistics, SameFileAsTheLibrarysOptimisingPass)
{
    const Case cases[] = {
        {"noise 4:2:0 tile", 512, 512, 3, 2, 2, 85, Content::noise, false},
        {"noise 4:4:4 odd size", 77, 45, 3, 1, 1, 92, Content::noise, false},
        {"gradient 4:2:2", 300, 200, 3, 2, 1, 60, Content::gradient, false},
        {"flat", 64, 64, 3, 2, 2, 85, Content::flat, false},
        {"sparse spikes (long zero runs)", 256, 128, 3, 2, 2, 100, Content::sparse, false},
        {"gray noise", 129, 67, 1, 1, 1, 85, Content::noise, false},
        {"one pixel", 1, 1, 3, 2, 2, 85, Content::noise, false},
        {"quality 1", 200, 100, 3, 2, 2, 1, Content::gradient, false},
    };
    for (unsigned off : vector_settings) {
        VectorTargetsOff setting(off);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + vector_setting_name(off));
            std::vector<uint8_t> p = pixels(c);
            bool took_over = false;
            std::vector<uint8_t> fast = compress(c, p, true, &took_over);
            // Without this check a refusal would go unnoticed, since the library's output would
            // then be compared with itself.
            EXPECT_TRUE(took_over);
            EXPECT_EQ(fast, compress(c, p, false, nullptr));
        }
    }
}

TEST(JpegStatistics, LeavesProgressiveCodingToTheLibrary)
{
    Case c{"progressive", 100, 80, 3, 2, 2, 85, Content::noise, true};
    std::vector<uint8_t> p = pixels(c);
    // Starts as the opposite of the expected answer, so the check also shows that compress stored
    // a result.
    bool took_over = true;
    std::vector<uint8_t> fast = compress(c, p, true, &took_over);
    EXPECT_FALSE(took_over);
    EXPECT_EQ(fast, compress(c, p, false, nullptr));
}

}  // namespace
