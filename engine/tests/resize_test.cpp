/*
 * Drives the row-by-row resizer and checks the rows it gives back, first on small images with
 * results worked by hand, then on noise against a plain two-pass reference. The tests share one
 * feeding loop: a source row goes in, and once a feed reports an output row, further feeds with a
 * null row collect the rest that are ready. A resizer keeps its place in the image between feeds,
 * so a second image needs a reset or a new resizer. The reference builds its weights with the same
 * function as the engine, so it checks the arithmetic and not the filter shapes.
 */
#include "engine/resize/filters.h"
#include "engine/resize/resizer.h"
#include "engine/tests/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const ResizeFilter all_filters[] = {filter_point, filter_linear, filter_hanning,  filter_hamming,
                                    filter_gauss, filter_cubic,  filter_mitchell, filter_lanczos};

// Feeds every source row in the resizer's calling order; returns the output rows.
template <typename T>
std::vector<std::vector<T>> run(Resizer* r, const std::vector<std::vector<T>>& src, int out_w, int channels,
                                int extra_rows = 0)
{
    std::vector<std::vector<T>> out;
    std::vector<T> buf(size_t(out_w) * channels);
    // A null row asks for another output row from the input already given. Enlarging needs this,
    // since one source row can complete several output rows; each is copied out before the next
    // feed overwrites buf.
    auto drain = [&] {
        while (resizer_feed(r, nullptr, buf.data())) out.push_back(buf);
    };
    for (const auto& row : src) {
        if (resizer_feed(r, row.data(), buf.data())) {
            out.push_back(buf);
            drain();
        }
    }
    // Rows fed after the image's last one. A correct resizer gives nothing for them, so any row
    // collected here makes the caller's row count too high.
    for (int i = 0; i < extra_rows; ++i)
        if (resizer_feed(r, src[0].data(), buf.data())) out.push_back(buf);
    return out;
}

std::vector<std::vector<uint8_t>> constant_image(int w, int h, int channels, uint8_t value)
{
    return std::vector<std::vector<uint8_t>>(size_t(h), std::vector<uint8_t>(size_t(w) * channels, value));
}

}  // namespace

// Names match in any mix of case, and an unknown or empty name gives -1. An unknown filter code,
// an unknown colour format or a zero width makes creation return null.
TEST(Filters, NamesAndCodes)
{
    EXPECT_EQ(filter_code("LANCZOS"), 12);
    EXPECT_EQ(filter_code("hanning"), 4);
    EXPECT_EQ(filter_code("Cubic"), 9);
    EXPECT_EQ(filter_code("bicubic"), -1);
    EXPECT_EQ(filter_code(""), -1);
    EXPECT_EQ(filter_by_code(ResizeFilter(3)), nullptr);
    EXPECT_EQ(resizer_create(10, 10, 20, 20, color_rgb8, ResizeFilter(3), false), nullptr);
    EXPECT_EQ(resizer_create(10, 10, 20, 20, ColorFormat(4), filter_lanczos, false), nullptr);
    EXPECT_EQ(resizer_create(0, 10, 20, 20, color_rgb8, filter_lanczos, false), nullptr);
}

TEST(Resizer, ConstantColourSurvivesEveryFilterAndFactor)
{
    // Output width and height come first, then source width and height, in the order
    // resizer_create takes them.
    const int sizes[][4] = {{37, 23, 100, 50}, {100, 50, 37, 23}, {64, 64, 64, 32}, {5, 3, 1, 1}, {1, 1, 7, 9}};
    for (ResizeFilter code : all_filters) {
        for (bool wrap : {false, true}) {
            for (const auto& sz : sizes) {
                ResizerPtr r(resizer_create(sz[0], sz[1], sz[2], sz[3], color_rgba8, code, wrap));
                ASSERT_TRUE(r);
                auto out = run(r.get(), constant_image(sz[2], sz[3], 4, 200), sz[0], 4, 3);
                ASSERT_EQ(int(out.size()), sz[1]) << code;
                for (const auto& row : out)
                    for (uint8_t v : row) ASSERT_EQ(v, 200) << "filter " << code << " wrap " << wrap;
            }
        }
    }
    // 16-bit weights have a unit of only 2^14, so their rounding shows in the last bits.
    std::vector<std::vector<uint16_t>> src(9, std::vector<uint16_t>(13 * 3, 54321));
    ResizerPtr r(resizer_create(5, 4, 13, 9, color_rgb16, filter_lanczos, false));
    // One unit of weight error moves this value by 54321 / 16384, about 3.3, so the tolerance of
    // 64 allows for some 19 units over both passes.
    for (const auto& row : run(r.get(), src, 5, 3))
        for (uint16_t v : row) ASSERT_NEAR(v, 54321, 64);
}

TEST(Resizer, PointRepeatsWhenEnlargingAndAveragesWhenReducing)
{
    std::vector<std::vector<uint8_t>> src = {{10, 20}, {30, 40}};
    ResizerPtr up(resizer_create(4, 4, 2, 2, color_gray8, filter_point, false));
    auto out = run(up.get(), src, 4, 1);
    std::vector<std::vector<uint8_t>> expected = {
        {10, 10, 20, 20}, {10, 10, 20, 20}, {30, 30, 40, 40}, {30, 30, 40, 40}};
    EXPECT_EQ(out, expected);

    // Across, the rows average to {5, 100} and {25, 100}; down, these give (5 + 25) / 2 = 15 and
    // 100.
    std::vector<std::vector<uint8_t>> big = {{0, 10, 100, 100}, {20, 30, 200, 0}};
    ResizerPtr down(resizer_create(2, 1, 4, 2, color_gray8, filter_point, false));
    out = run(down.get(), big, 2, 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (std::vector<uint8_t>{15, 100}));
}

TEST(Resizer, OvershootIsClamped)
{
    // All rows are equal, so the vertical pass has nothing to mix and any output row shows the
    // horizontal step alone. Filters with negative weights go below 0 and above 255 beside the
    // step, where an unclamped sum would wrap round in 8 bits.
    std::vector<std::vector<uint8_t>> src(8, std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 255});
    for (ResizeFilter code : {filter_mitchell, filter_lanczos}) {
        ResizerPtr r(resizer_create(23, 8, 8, 8, color_gray8, code, false));
        auto out = run(r.get(), src, 23, 1);
        bool saw_zero = false, saw_full = false;
        for (uint8_t v : out[3]) saw_zero |= v == 0, saw_full |= v == 255;
        EXPECT_TRUE(saw_zero && saw_full) << code;
    }
}

TEST(Resizer, EqualSizesStillFilterVerticallyButNotHorizontally)
{
    // Were equal heights simply copied, out[1][0] would be 0 and out[2][0] would be 255.
    std::vector<std::vector<uint8_t>> src = {{0, 100}, {0, 100}, {255, 0}, {0, 100}, {0, 100}};
    ResizerPtr r(resizer_create(2, 5, 2, 5, color_gray8, filter_cubic, false));
    auto out = run(r.get(), src, 2, 1);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_GT(out[1][0], 0);    // the bright row spreads to its neighbours
    EXPECT_LT(out[2][0], 255);  // and is itself softened
    // A single row (no vertical neighbours) of equal width comes out unchanged.
    ResizerPtr same(resizer_create(4, 1, 4, 1, color_gray8, filter_cubic, false));
    auto one = run(same.get(), std::vector<std::vector<uint8_t>>{{1, 50, 200, 7}}, 4, 1);
    EXPECT_EQ(one[0], (std::vector<uint8_t>{1, 50, 200, 7}));
}

TEST(Resizer, WrapMixesFirstAndLastColumns)
{
    std::vector<std::vector<uint8_t>> src(2, std::vector<uint8_t>(16, 0));
    // Only the last column is bright. Output column 0 also weighs source column -1, which is
    // column 15 when wrapping; without wrapping it sees black alone.
    for (auto& row : src) row[15] = 255;
    ResizerPtr plain(resizer_create(8, 1, 16, 2, color_gray8, filter_lanczos, false));
    ResizerPtr wrapped(resizer_create(8, 1, 16, 2, color_gray8, filter_lanczos, true));
    auto a = run(plain.get(), src, 8, 1);
    auto b = run(wrapped.get(), src, 8, 1);
    EXPECT_EQ(a[0][0], 0);
    EXPECT_GT(b[0][0], 0);
}

TEST(Resizer, ExactRowCountAndResetAndInPlace)
{
    auto src = constant_image(30, 17, 1, 9);
    ResizerPtr r(resizer_create(11, 7, 30, 17, color_gray8, filter_lanczos, false));
    // Ten rows too many are fed after the 17 of the image, and the count must stay at 7. The reset
    // then lets the same resizer take the image again from its first row.
    EXPECT_EQ(run(r.get(), src, 11, 1, 10).size(), 7u);
    resizer_reset(r.get());
    EXPECT_EQ(run(r.get(), src, 11, 1).size(), 7u);

    // Output into the source buffer.
    ResizerPtr grow(resizer_create(3, 6, 3, 2, color_gray8, filter_linear, false));
    std::vector<uint8_t> row(3);
    int produced = 0;
    for (int y = 0; y < 2; ++y) {
        // Refilled for each source row, because the previous output was written over it.
        row.assign(3, uint8_t(100 * y));
        // The first output row overwrites the source row, so the null feeds that follow must work
        // from what the resizer has kept for itself.
        if (resizer_feed(grow.get(), row.data(), row.data())) {
            ++produced;
            while (resizer_feed(grow.get(), nullptr, row.data())) ++produced;
        }
    }
    EXPECT_EQ(produced, 6);
}

namespace {

// The two passes written plainly, without any shortcut: the reference the fast paths match.
template <typename T>
std::vector<std::vector<T>> reference(const std::vector<std::vector<T>>& src, int sw, int sh, int ow, int oh, int ch,
                                      ResizeFilter code, bool wrap)
{
    const FilterEntry& f = *filter_by_code(code);
    // These must equal the engine's own weight units, 2^20 for 8-bit and 2^14 for 16-bit samples;
    // any other unit would round differently and break the exact comparison.
    int shift = sizeof(T) == 1 ? 20 : 14;
    int64_t max = sizeof(T) == 1 ? 255 : 65535;
    // Adds half a unit before the shift, so a sum worth 200.5 becomes 201, then clamps. It runs
    // after each pass, so the rows between the passes are already rounded and clamped to T.
    auto rc = [&](int64_t sum) {
        int64_t v = (sum + (int64_t(1) << (shift - 1))) >> shift;
        return T(v < 0 ? 0 : v > max ? max : v);
    };
    // Only the horizontal weights can wrap; the vertical ones are made without it whatever the
    // caller asks.
    auto hc = make_contributions(ow, sw, f, wrap, int32_t(1) << shift);
    auto vc = make_contributions(oh, sh, f, false, int32_t(1) << shift);
    std::vector<std::vector<T>> rows(size_t(sh), std::vector<T>(size_t(ow) * ch));
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < ow; ++x)
            for (int c = 0; c < ch; ++c) {
                // Equal widths skip the horizontal pass, with or without wrap, while the vertical
                // pass below still runs at equal heights.
                if (sw == ow) {
                    rows[size_t(y)][size_t(x) * ch + c] = src[size_t(y)][size_t(x) * ch + c];
                    continue;
                }
                int64_t sum = 0;
                const Contribution& k = hc[size_t(x)];
                // When wrapping, j can lie outside the row, and C++ keeps the sign in a remainder,
                // hence the second one: for j = -1 and sw = 5, (-1 + 5) % 5 = 4, the last column.
                for (int j = k.first; j < k.end; ++j)
                    sum +=
                        int64_t(k.weights[size_t(j - k.first)]) * src[size_t(y)][size_t(((j % sw) + sw) % sw) * ch + c];
                rows[size_t(y)][size_t(x) * ch + c] = rc(sum);
            }
    std::vector<std::vector<T>> out(size_t(oh), std::vector<T>(size_t(ow) * ch));
    for (int y = 0; y < oh; ++y)
        for (size_t i = 0; i < out[0].size(); ++i) {
            int64_t sum = 0;
            const Contribution& k = vc[size_t(y)];
            // Here j indexes rows directly, so these contributions have to stay within 0 to sh -
            // 1.
            for (int j = k.first; j < k.end; ++j) sum += int64_t(k.weights[size_t(j - k.first)]) * rows[size_t(j)][i];
            out[size_t(y)][i] = rc(sum);
        }
    return out;
}

}  // namespace

TEST(Resizer, MatchesThePlainArithmeticBitForBit)
{
    uint32_t seed = 7;
    // A fixed seed repeats the same pictures on every run, while the state carries on from case to
    // case so that they differ. The upper 16 bits are used because the low bits of such a
    // generator repeat after short periods.
    auto noise = [&] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
    // Source width and height come first here, then output width and height, the reverse of the
    // table in the constant colour test.
    const int sizes[][4] = {{97, 41, 23, 17}, {64, 32, 640, 320}, {33, 12, 31, 40}, {1000, 20, 61, 7},
                            {5, 5, 9, 9},     {256, 9, 128, 4},   {4096, 4, 256, 2}};
    for (unsigned off : vector_settings)
        for (ResizeFilter code : all_filters)
            for (bool wrap : {false, true})
                for (const auto& sz : sizes)
                    for (ColorFormat format : {color_gray8, color_rgb8, color_rgba8, color_rgb16, color_rgba16}) {
                        // Relies on the numeric values of the formats: 1 has one channel, 2 and 5
                        // have three and the rest four, and from 5 upwards samples are 16-bit.
                        int ch = format == 1 ? 1 : format == 2 || format == 5 ? 3 : 4;
                        bool wide = format >= 5;
                        std::vector<std::vector<uint8_t>> b(size_t(sz[1]), std::vector<uint8_t>(size_t(sz[0]) * ch));
                        std::vector<std::vector<uint16_t>> w(size_t(sz[1]), std::vector<uint16_t>(size_t(sz[0]) * ch));
                        // About half the samples are forced to an extreme, 0 here and 65535 in the
                        // wide image, so that hard steps drive the sums into the clamps.
                        for (auto& row : b)
                            for (auto& v : row) v = uint8_t(noise() & 1 ? 0 : noise());
                        for (auto& row : w)
                            for (auto& v : row) v = uint16_t(noise() & 1 ? 65535 : noise());
                        // Declared before the resizer, so the setting is in force while it is
                        // created as well as while rows are fed.
                        VectorTargetsOff setting(off);
                        ResizerPtr r(resizer_create(sz[2], sz[3], sz[0], sz[1], format, code, wrap));
                        ASSERT_TRUE(r);
                        if (wide)
                            ASSERT_EQ(run(r.get(), w, sz[2], ch),
                                      reference(w, sz[0], sz[1], sz[2], sz[3], ch, code, wrap))
                                << code << " " << format << " " << vector_setting_name(off);
                        else
                            ASSERT_EQ(run(r.get(), b, sz[2], ch),
                                      reference(b, sz[0], sz[1], sz[2], sz[3], ch, code, wrap))
                                << "filter " << code << " format " << format << " wrap " << wrap << " " << sz[0] << "->"
                                << sz[2] << " " << vector_setting_name(off);
                    }
}
