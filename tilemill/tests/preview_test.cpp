/*
 * Checks the preview pipeline on small synthetic images: cube faces to an equirectangular sphere,
 * the sphere back to a strip of faces, smoothing, grey conversion and scaled loading. Faces are
 * told apart by colour or by a dark half, so a swapped or turned face shows up as a wrong pixel.
 */
#include "tilemill/preview.h"
#include "engine/imagefile/imagefile.h"
#include "tilemill/smallimages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

RgbaImage solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    RgbaImage img(w, h);
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        img.pixels[i] = r;
        img.pixels[i + 1] = g;
        img.pixels[i + 2] = b;
        img.pixels[i + 3] = 255;
    }
    return img;
}

const uint8_t face_colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

}  // namespace

TEST(Preview, CubeFacesSurviveTheEquirectangularRoundTrip)
{
    RgbaImage faces[6];
    for (int f = 0; f < 6; ++f) faces[f] = solid(32, 32, face_colours[f][0], face_colours[f][1], face_colours[f][2]);
    RgbaImage sphere = equirect_from_faces(faces, 256, 128);
    // Face centres land where the conversion tool puts them: left 0.25, front 0.5, right 0.75.
    struct Probe {
        double s, t;
        int face;
    } probes[] = {{0.25, 0.5, 0}, {0.5, 0.5, 1}, {0.75, 0.5, 2}, {0.01, 0.5, 3}, {0.5, 0.01, 4}, {0.5, 0.99, 5}};
    for (const Probe& p : probes) {
        // Turns the relative position into a pixel of the 256 x 128 sphere; 0.25 and 0.5 give
        // column 64 in row 64. Each pixel takes four bytes.
        const uint8_t* px = sphere.row(int(p.t * 128)) + int(p.s * 256) * 4;
        EXPECT_EQ(px[0], face_colours[p.face][0]) << p.face;
        EXPECT_EQ(px[1], face_colours[p.face][1]) << p.face;
        EXPECT_EQ(px[2], face_colours[p.face][2]) << p.face;
    }
    RgbaImage strip = cube_strip(sphere, 16);
    ASSERT_EQ(strip.width, 16);
    ASSERT_EQ(strip.height, 96);
    for (int f = 0; f < 6; ++f) {
        // The strip stacks the six 16-pixel faces from top to bottom, so the centre of face 2 lies
        // in row 40, column 8.
        const uint8_t* centre = strip.row(f * 16 + 8) + 8 * 4;
        EXPECT_EQ(centre[0], face_colours[f][0]) << f;
        EXPECT_EQ(centre[1], face_colours[f][1]) << f;
        EXPECT_EQ(centre[2], face_colours[f][2]) << f;
    }
}

TEST(Preview, FaceOrientationFollowsTheCubeConvention)
{
    // A front face whose left half is dark: the dark side must face the left face.
    RgbaImage faces[6];
    for (int f = 0; f < 6; ++f) faces[f] = solid(32, 32, 128, 128, 128);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) faces[1].row(y)[x * 4] = 0;
    // An up face whose top half is dark: the dark side must face the back.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) faces[4].row(y)[x * 4] = 0;
    // At 360 x 180 one pixel is one degree, and column 180 is the middle of the front face. Only
    // red was darkened, so only red is read.
    RgbaImage sphere = equirect_from_faces(faces, 360, 180);
    EXPECT_EQ(sphere.row(90)[170 * 4], 0);    // just left of the centre
    EXPECT_EQ(sphere.row(90)[190 * 4], 128);  // just right of it
    EXPECT_EQ(sphere.row(5)[2 * 4], 0);       // above the back
    EXPECT_EQ(sphere.row(5)[180 * 4], 128);   // above the front
}

TEST(Preview, SmoothingKeepsFlatColourAndGreyMixesChannels)
{
    RgbaImage img = solid(64, 32, 10, 200, 90);
    smooth_preview(img, 25, false, true);
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        ASSERT_EQ(img.pixels[i], 10);
        ASSERT_EQ(img.pixels[i + 1], 200);
    }
    RgbaImage flat = solid(40, 10, 0, 0, 0);
    flat.row(5)[20 * 4] = 255;
    smooth_preview(flat, 50, true, false);
    // The single bright pixel must spread to the row above and lose brightness itself.
    EXPECT_GT(flat.row(4)[20 * 4], 0);
    EXPECT_LT(flat.row(5)[20 * 4], 255);

    RgbaImage g = solid(2, 2, 100, 50, 200);
    make_gray(g);
    // The weights add up to 256, so white stays 255. Here 21000 / 256 gives 82.
    EXPECT_EQ(g.pixels[0], (77 * 100 + 150 * 50 + 29 * 200) / 256);
    EXPECT_EQ(g.pixels[0], g.pixels[1]);
    EXPECT_EQ(g.pixels[1], g.pixels[2]);
}

TEST(Preview, ScaledLoaderMatchesScalingWidenedRows)
{
    const int w = 301, h = 97, ow = 64, oh = 32;
    std::vector<uint8_t> rgb(size_t(w) * 3 * h);
    uint32_t seed = 3;
    // A fixed seed makes the noise the same on every run.
    for (uint8_t& v : rgb) v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    RgbaImage widened(w, h);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        std::memcpy(&widened.pixels[i * 4], &rgb[i * 3], 3);
        // Alpha is zero because the final comparison covers all four bytes, and the loader's
        // result must match there too.
        widened.pixels[i * 4 + 3] = 0;
    }
    RgbaImage expected = resize_rgba(widened, ow, oh, filter_hanning, true);
    ScaledLoader loader(ow, oh);
    ASSERT_TRUE(loader.begin(w, h, color_rgb8));
    // Rows are handed over one at a time from top to bottom, after begin has set the source size
    // and format.
    for (int y = 0; y < h; ++y) loader.row(&rgb[size_t(y) * w * 3], y);
    EXPECT_TRUE(loader.image.pixels == expected.pixels);
}
