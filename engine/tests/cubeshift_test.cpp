// The conversion tool's pure parts: rays and faces, sizes and oversampling plans, output names,
// the command line and the configuration section, and the fixed-point samplers against a plain
// per-channel reference.
#include "engine/cubeshift/columns.h"
#include "engine/cubeshift/geometry.h"
#include "engine/cubeshift/options.h"
#include "engine/cubeshift/outputs.h"
#include "engine/cubeshift/positions.h"
#include "engine/cubeshift/psampler.h"
#include "engine/cubeshift/render.h"
#include "engine/cubeshift/sampler.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The convention the tiler's preview, the viewer and cubeunwrap share: the direction through face
// coordinates (u right, v down) of a face, x right, y up, z toward the front face's centre.
void direction_of_face(int face, double u, double v, double d[3])
{
    double a = u - 0.5, b = 0.5 - v;
    const double dirs[6][3] = {{-0.5, b, a}, {a, b, 0.5}, {0.5, b, -a}, {-a, b, -0.5}, {a, 0.5, -b}, {a, -0.5, b}};
    for (int i = 0; i < 3; ++i) d[i] = dirs[face][i];
}

// Panorama position of a direction: s = 0.5 front, 0.75 right; t = 0 up.
void position_of(const double d[3], double& s, double& t)
{
    const double pi = 3.14159265358979323846;
    s = 0.5 + std::atan2(d[0], d[2]) / (2 * pi);
    t = 0.5 - std::atan2(d[1], std::hypot(d[0], d[2])) / pi;
}

double wrap_distance(double a, double b)
{
    double d = std::fabs(a - b);
    return std::min(d, 1 - d);
}

}  // namespace

TEST(CubeshiftGeometry, FaceRaysFollowTheSharedConvention)
{
    // Every face's rays hit the panorama where the convention says, the centre and points off it.
    const int size = 64;
    for (int face = 0; face < 6; ++face) {
        const CubeFace& f = cube_faces[face];
        RayCamera cam = make_camera(f.rx, f.ry, f.rz, 90, size, size);
        for (int c : {0, 5, 31, 32, 50, 63}) {
            for (int r : {0, 17, 31, 32, 63}) {
                double s, t, d[3], es, et;
                ray_position(cam, c, r, false, s, t);
                direction_of_face(face, (c + 0.5) / size, (r + 0.5) / size, d);
                position_of(d, es, et);
                EXPECT_NEAR(wrap_distance(s, es), 0, 1e-9) << f.name << " " << c << "," << r;
                EXPECT_NEAR(t, et, 1e-9) << f.name << " " << c << "," << r;
                // And cubeunwrap's inverse finds the same face and pixel.
                double u, v;
                EXPECT_EQ(cube_face_at(s, t, u, v), face) << f.name << " " << c << "," << r;
                EXPECT_NEAR(u, (c + 0.5) / size, 1e-9);
                EXPECT_NEAR(v, (r + 0.5) / size, 1e-9);
            }
        }
    }
}

TEST(CubeshiftGeometry, FaceCentres)
{
    const struct {
        int face;
        double s, t;  // s < 0: any longitude
    } cases[] = {{1, 0.5, 0.5}, {2, 0.75, 0.5}, {0, 0.25, 0.5}, {3, 0.0, 0.5}, {4, -1, 0.0}, {5, -1, 1.0}};
    for (const auto& c : cases) {
        const CubeFace& f = cube_faces[c.face];
        double s, t;
        ray_position(make_camera(f.rx, f.ry, f.rz, 90, 101, 101), 50, 50, false, s, t);  // the exact centre
        if (c.s >= 0) {
            EXPECT_NEAR(wrap_distance(s, c.s), 0, 1e-12) << f.name;
        }
        EXPECT_NEAR(t, c.t, 1e-12) << f.name;
    }
}

TEST(CubeshiftGeometry, RowPositionsInterpolateTheOuterBlocks)
{
    pagestore_init(0, nullptr);
    TiledImage* img = tiled_image_create(4000, 2000, 6, 1024);
    RenderContext ctx;
    ctx.image = img;
    ctx.geometry = source_geometry(4000, 2000);
    const int w = 203;  // D = 6 blocks a side (up and down: 4), and a middle of 11 (up and down: 75)
    for (int face = -1; face < 6; ++face) {
        FaceRender f;
        const CubeFace& cf = cube_faces[face < 0 ? 1 : face];
        face_render_init(f, ctx, face, cf.rx + (face < 0 ? 20 : 0), cf.ry, cf.rz, face < 0 ? 70 : 90, w, w);
        const int d = face < 0 ? 0 : (w - (face >= 4 ? w / 4 : 0)) / 32;
        std::vector<int32_t> xf(w), yf(w);
        for (int r : {0, 77, 202}) {
            face_row_positions(f, r, xf.data(), yf.data());
            auto fixed = [&](double s, double t) {
                return std::make_pair(int32_t(4000 * 256.0 * s - 128), int32_t(2000 * 256.0 * t - 128));
            };
            for (int c = 0; c < w; ++c) {
                bool left = c < 16 * d, right = c >= w - 16 * d;
                double s, t;
                if (left || right) {
                    // Linear between the exact rays at the block's first pixel and just past its last.
                    int c0 = left ? c / 16 * 16 : w - 16 * d + (c - (w - 16 * d)) / 16 * 16, i = c - c0;
                    double s0, t0, s1, t1;
                    ray_position(f.camera, c0, r, false, s0, t0);
                    ray_position(f.camera, c0 + 16, r, false, s1, t1);
                    if (s1 - s0 > 0.5) s1 -= 1;
                    if (s0 - s1 > 0.5) s1 += 1;
                    s = s0 + (s1 - s0) * i / 16;
                    t = t0 + (t1 - t0) * i / 16;
                } else {
                    ray_position(f.camera, c, r, false, s, t);
                }
                ASSERT_EQ(std::make_pair(xf[size_t(c)], yf[size_t(c)]), fixed(s, t))
                    << "face " << face << " row " << r << " column " << c;
            }
        }
    }
    tiled_image_free(img);
}

// The vector paths take arccosine and arctangent from series and check integer parts against their
// error bound; whatever they decide, the positions must be the plain ones, exact or interpolated.
TEST(CubeshiftGeometry, ExactPositionsMatchThePlainRays)
{
    struct Camera {
        double rx, ry, rz, fov;
        int w, h;
    };
    std::vector<Camera> cameras;
    for (const CubeFace& f : cube_faces) {
        cameras.push_back({f.rx, f.ry, f.rz, 90, 1001, 1001});
        cameras.push_back({f.rx, f.ry, f.rz, 90, 64, 64});
    }
    cameras.push_back({17.3, -123.4, 5, 73.1, 1603, 899});  // a view looking anywhere
    cameras.push_back({-89.99, 10, 0, 120, 777, 500});      // straight up past the pole
    for (bool perturbed : {false, true})
        for (int width : {16384, 300000})
            for (bool cylinder : {false, true})
                for (const Camera& cam : cameras) {
                    exact_positions_perturb(perturbed);
                    const RayCamera rc = make_camera(cam.rx, cam.ry, cam.rz, cam.fov, cam.w, cam.h);
                    const double sx = width * 256.0, sy = width / 2 * 256.0;
                    std::vector<int32_t> xf(size_t(cam.w)), yf(size_t(cam.w)), xp(size_t(cam.w)), yp(size_t(cam.w));
                    for (int r = 0; r<cam.h; r += cam.h> 100 ? 7 : 1) {
                        exact_positions_allow_simd(true);
                        exact_row_positions(rc, cylinder, r, 0, cam.w, sx, sy, xf.data(), yf.data());
                        exact_positions_allow_simd(false);
                        exact_row_positions(rc, cylinder, r, 0, cam.w, sx, sy, xp.data(), yp.data());
                        ASSERT_EQ(xf, xp)
                            << width << " " << cylinder << " camera " << cam.rx << "," << cam.ry << " row " << r;
                        ASSERT_EQ(yf, yp)
                            << width << " " << cylinder << " camera " << cam.rx << "," << cam.ry << " row " << r;
                        // The same row in interpolated blocks (across the seam behind the back face too).
                        const int blocks = cam.w / 16;
                        exact_positions_allow_simd(true);
                        interpolated_row_blocks(rc, cylinder, r, 0, blocks, sx, sy, xf.data(), yf.data());
                        exact_positions_allow_simd(false);
                        interpolated_row_blocks(rc, cylinder, r, 0, blocks, sx, sy, xp.data(), yp.data());
                        ASSERT_EQ(xf, xp) << "blocks " << width << " " << cylinder << " camera " << cam.rx << ","
                                          << cam.ry << " row " << r;
                        ASSERT_EQ(yf, yp) << "blocks " << width << " " << cylinder << " camera " << cam.rx << ","
                                          << cam.ry << " row " << r;
                    }
                }
    exact_positions_allow_simd(true);
    exact_positions_perturb(false);
}

TEST(CubeshiftGeometry, SourceSizesAndPlans)
{
    EXPECT_EQ(default_cube_size(4000), 1273);
    EXPECT_EQ(default_cube_size(16384), 5215);
    SourceGeometry sphere = source_geometry(4000, 2000);
    EXPECT_EQ(sphere.height, 2000);
    EXPECT_TRUE(sphere.clamp);
    EXPECT_EQ(sphere.voffset, 0);
    SourceGeometry cylinder = source_geometry(4000, 1000);
    EXPECT_EQ(cylinder.height, 2000);
    EXPECT_FALSE(cylinder.clamp);
    EXPECT_EQ(cylinder.voffset, 500);
    int w, h;
    default_view_size(2001, w, h);
    EXPECT_EQ(h, 1000);
    EXPECT_EQ(w, 1333);

    const struct {
        int input_width, size;
        bool fast;
        int render;
        bool bilinear;
    } faces[] = {
        {8000, 2546, false, 2546, false},  // the panorama's own detail: no oversampling
        {8000, 2000, false, 2546, false},  // k = 1.273
        {8000, 1000, false, 2546, true},   // k = 2.546: bilinear from now on
        {8000, 500, false, 2000, true},    // k = 5.09, capped at 4
        {8000, 500, true, 500, false},     // fast: never
        {8000, 3000, false, 3000, false},  // larger than the detail
    };
    for (const auto& c : faces) {
        RenderPlan p = plan_oversampling(c.input_width, c.size, c.size, 90, c.fast);
        EXPECT_EQ(p.width, c.render) << c.size;
        EXPECT_EQ(p.height, c.render) << c.size;
        EXPECT_EQ(p.switch_to_bilinear, c.bilinear) << c.size;
    }
    // A view's size counts through its field of view: 60 degrees shows more of the sphere per pixel.
    RenderPlan view = plan_oversampling(8000, 400, 300, 60, false);
    EXPECT_EQ(view.width, 1472);  // f = 692, k = 3.68
    EXPECT_EQ(view.height, 1104);
    EXPECT_TRUE(view.switch_to_bilinear);
    // Strips render small faces at round(W / pi) without a cap and without the switch.
    RenderPlan strip = plan_strip_face(8000, 200, 200, false);
    EXPECT_EQ(strip.width, 2546);
    EXPECT_EQ(strip.height, 2546);
    EXPECT_FALSE(strip.switch_to_bilinear);
    EXPECT_EQ(plan_strip_face(8000, 200, 200, true).width, 200);
}

TEST(CubeshiftOutputs, Names)
{
    const struct {
        const char* input;
        const char* output;
        const char* suffix;
        const char* ext;
        bool always;
        const char* expected;
    } cases[] = {
        {"in/pano.tif", "out/cube", "_l", "", true, "out/cube_l.jpg"},
        {"in/pano.tif", "out/cube.TIF", "_u", "", true, "out/cube_u.TIF"},
        {"in/pano.tif", "", "_f", "", true, "in/pano_f.tif"},
        {"in/pano.tif", "out/cube.jpg", "_b", "tif", true, "out/cube_b.tif"},
        {"in/pano.tif", "x.tempcube012345.trw", "_d", "", true, "x.tempcube012345_d.trw"},
        {"in/pano.tif", "out.dir/cube", "_r", "", true, "out.dir/cube_r.jpg"},
        // Strips and views take their suffix only where the name could meet the input.
        {"in/pano.jpg", "in/pano", "_cubestrip", "", false, "in/pano_cubestrip.jpg"},
        {"in/pano.jpg", "in/pano.jpg", "_cubestrip", "", false, "in/pano_cubestrip.jpg"},
        {"in/pano.jpg", "", "_view", "", false, "in/pano_view.jpg"},
        {"in/pano.jpg", "in/strip.jpg", "_cubestrip", "", false, "in/strip.jpg"},
        {"in/pano.jpg", "in/pano.tif", "_cubestrip", "png", false, "in/pano_cubestrip.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(output_name(c.input, c.output, c.suffix, c.ext, c.always), c.expected) << c.output;
}

TEST(CubeshiftOutputs, WriterOptions)
{
    CubeshiftOptions o;
    o.jpeg_subsamp = 411;
    o.jpeg_quality = 70;
    o.tiff_compression = 3;
    ImageFileOptions w = writer_options(o, true, 4000, 2000, 1273);
    EXPECT_EQ(w.jpeg_sampling_h, 4);
    EXPECT_EQ(w.jpeg_sampling_v, 2);
    EXPECT_EQ(w.jpeg_quality, 70);
    EXPECT_FALSE(w.jpeg_optimize);
    EXPECT_EQ(w.tiff_compression, 3);
    EXPECT_EQ(w.description, "spheon;spheretocube;spheresize=4000x2000;cubesize=1273;");
    EXPECT_EQ(writer_options(o, false, 4000, 2000, 1273).description, "");
}

namespace {

ParseOutcome parse(std::vector<std::string> args, CubeshiftOptions& o, std::string& message)
{
    args.insert(args.begin(), "cubeshift");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parse_cubeshift_arguments(int(argv.size()), argv.data(), o, message);
}

}  // namespace

TEST(CubeshiftOptions, CommandLine)
{
    CubeshiftOptions o;
    std::string message;
    EXPECT_EQ(parse({}, o, message), ParseOutcome::help);
    EXPECT_EQ(parse({"pano.jpg"}, o, message), ParseOutcome::help);
    EXPECT_EQ(parse({"-MEMINFO"}, o, message), ParseOutcome::meminfo);
    EXPECT_EQ(parse({"-memtest"}, o, message), ParseOutcome::memtest);

    o = {};
    ASSERT_EQ(parse({"HCUBE", "in.tif", "out", "jpegquality=70", "-JPEGSUBSAMP=420", "-tiffcompress=ZIP", "-Fast", "q",
                     "-outsize=300x200", "-tempdir=/t", "-makemultirescallframes", "-asyncvmem", "-verbose",
                     "-cylinder", "-jpegoptimize", "-jpegprogressive"},
                    o, message),
              ParseOutcome::run);
    EXPECT_EQ(o.mode, cube_mode_hstrip);
    EXPECT_EQ(o.input, "in.tif");
    EXPECT_EQ(o.output, "out");
    EXPECT_EQ(o.jpeg_quality, 70);
    EXPECT_EQ(o.jpeg_subsamp, 420);
    EXPECT_EQ(o.tiff_compression, 3);
    EXPECT_TRUE(o.fast && o.quiet && o.tiler && o.tiler_frames && o.asyncvmem && o.verbose && o.cylinder);
    EXPECT_TRUE(o.jpeg_optimize && o.jpeg_progressive);
    EXPECT_EQ(o.cube_size, 300);
    EXPECT_EQ(o.view_width, 300);
    EXPECT_EQ(o.view_height, 200);
    EXPECT_EQ(o.tempdir, "/t");

    o = {};
    ASSERT_EQ(parse({"view", "in.jpg", "v.jpg", "10", "-20.5", "0", "75", "-q"}, o, message), ParseOutcome::run);
    EXPECT_EQ(o.mode, cube_mode_view);
    EXPECT_EQ(o.rx, 10);
    EXPECT_EQ(o.ry, -20.5);
    EXPECT_EQ(o.fov, 75);
    // Without a mode word the plain arguments are the input and the output.
    o = {};
    ASSERT_EQ(parse({"-q", "in.jpg", "out"}, o, message), ParseOutcome::run);
    EXPECT_EQ(o.mode, cube_mode_six);
    EXPECT_EQ(o.input, "in.jpg");
    EXPECT_EQ(o.output, "out");

    const struct {
        std::vector<std::string> args;
        const char* message;
    } errors[] = {
        {{"view", "in.jpg", "v.jpg", "1", "2", "3"}, "arguments error\n"},
        {{"view", "in.jpg", "v.jpg", "1", "2", "3", "wide"}, "arguments error\n"},
        {{"view", "in.jpg", "v.jpg", "1", "2", "3", "180"}, "arguments error\n"},
        {{"cube", "in.jpg", "out", "-outsize=0x0"}, "invalid or bad argument: -outsize=0x0\n"},
        {{"cube", "in.jpg", "out", "-outsize=500x-1"}, "invalid or bad argument: -outsize=500x-1\n"},
        {{"cube", "in.jpg", "out", "-jpegquality=101"}, "invalid or bad argument: -jpegquality=101\n"},
        {{"cube", "in.jpg", "out", "-jpegsubsamp=440"}, "invalid or bad argument: -jpegsubsamp=440\n"},
        {{"cube", "in.jpg", "out", "-tiffcompress=lzma"}, "invalid or bad argument: -tiffcompress=lzma\n"},
        {{"cube", "in.jpg", "out", "-sharpen=2"}, "invalid or bad argument: -sharpen=2\n"},
        {{"cube", "in.jpg", "out", "third"}, "invalid or bad argument: third\n"},
        {{"cube", "in.jpg", "out", "-fsat"}, "invalid or bad argument: -fsat\n"},
        {{"cube", "in.jpg", "out", "-config=/nonexistent/c.config"},
         "ERROR: loading config - \"/nonexistent/c.config\" - failed!\n"},
    };
    for (const auto& e : errors) {
        o = {};
        message.clear();
        EXPECT_EQ(parse(e.args, o, message), ParseOutcome::failed) << e.args.back();
        EXPECT_EQ(message, e.message);
    }
}

TEST(CubeshiftOptions, ConfigSection)
{
    ConvertSettings s;
    EXPECT_FALSE(parse_convert_section("cubesize=100\n", s));
    ASSERT_TRUE(
        parse_convert_section("[other]\ncubesize=5\n[Convert SPHERE to CUBE] trailing\r\n"
                              "# cubesize=7\n"
                              "  cubesize = 1000  \r\n"
                              "outputformat=.jpg\n"
                              "cubeformat=vcube\n"
                              "tiffcompress=none\n"
                              "jpegsubsamp=422\n"
                              "jpegoptimize=nein\n"
                              "jpegprogressive=JA\n"
                              "fast=maybe\n"
                              "colour=red\n"
                              "jpegquality=300\n"
                              "[next]\nfast=yes\n",
                              s));
    EXPECT_EQ(s.cubesize, 1000);
    EXPECT_EQ(s.outputformat, "jpg");
    EXPECT_EQ(s.cubeformat, "vcube");
    EXPECT_EQ(s.tiffcompress, 1);
    EXPECT_EQ(s.jpegsubsamp, 422);
    EXPECT_FALSE(s.jpegoptimize);
    EXPECT_TRUE(s.jpegprogressive);
    EXPECT_FALSE(s.fast);          // neither word: the default stays, and the next section is not read
    EXPECT_EQ(s.jpegquality, 92);  // out of range: the record's default

    // Loaded settings replace what the command line said before them, the record's defaults included.
    CubeshiftOptions o;
    o.mode = cube_mode_view;
    o.jpeg_quality = 50;
    o.fast = true;
    apply_convert_settings(ConvertSettings{}, o);
    EXPECT_EQ(o.mode, cube_mode_six);
    EXPECT_EQ(o.jpeg_quality, 92);
    EXPECT_TRUE(o.jpeg_optimize);
    EXPECT_FALSE(o.fast);
    EXPECT_EQ(o.output_ext, "tif");
    EXPECT_EQ(o.cube_size, 0);  // cubesize -1 leaves the size alone
}

TEST(CubeshiftSampler, CatmullRomFixedPoint)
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

// An image of random pixels over several tiles (by default 3 x 2 with the last column and row narrow).
TiledImage* random_image(int code, unsigned seed, int width = 2100, int height = 1300, int tile = 1024)
{
    TiledImage* img = tiled_image_create(width, height, code, tile);
    std::mt19937 rng(seed);
    for (int i = 0; i < img->tiles_across * img->tiles_down; ++i) {
        uint8_t* d = static_cast<uint8_t*>(pagestore_getmem_or_die(img->tiles[i].handle));
        for (int32_t k = 0; k < img->tiles[i].handle->size; ++k) d[k] = uint8_t(rng());
        pagestore_release(img->tiles[i].handle);
    }
    return img;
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

}  // namespace

TEST(CubeshiftSampler, EveryKernelMatchesThePlainComputation)
{
    pagestore_init(0, nullptr);
    for (int code : {6, 7}) {
        TiledImage* img = random_image(code, unsigned(code));
        const bool wide = code == 7;
        const size_t px = wide ? 6 : 3;
        auto pos = test_positions(img);
        std::vector<int32_t> xf, yf;
        for (auto& p : pos) xf.push_back(p.first), yf.push_back(p.second);
        const int n = int(pos.size());
        for (int voffset : {0, 40})
            for (bool clamp : {true, false})
                for (bool bilinear : {false, true}) {
                    tile_cursor_voffset = voffset;
                    tile_cursor_clamp = clamp;
                    TileCursor* ref_cursor = tile_cursor_create(img);
                    std::vector<uint8_t> expected(size_t(n) * px);
                    for (int i = 0; i < n; ++i)
                        (bilinear ? reference_bilinear : reference_bicubic)(ref_cursor, wide, xf[size_t(i)],
                                                                            yf[size_t(i)], &expected[size_t(i) * px]);
                    tile_cursor_free(ref_cursor);

                    // Through the cursor and through a pinned image.
                    SampleSource by_cursor;
                    by_cursor.cursor = tile_cursor_create(img);
                    std::vector<uint8_t> got(size_t(n) * px);
                    sample_row(by_cursor, bilinear, xf.data(), yf.data(), n, got.data());
                    EXPECT_EQ(got, expected) << code << " cursor " << voffset << clamp << bilinear;
                    tile_cursor_free(by_cursor.cursor);

                    PinnedImage pin;
                    ASSERT_TRUE(pin_image(img, pin));
                    SampleSource pinned;
                    pinned.pinned = &pin;
                    std::fill(got.begin(), got.end(), 0);
                    sample_row(pinned, bilinear, xf.data(), yf.data(), n, got.data());
                    EXPECT_EQ(got, expected) << code << " pinned " << voffset << clamp << bilinear;
                    // Each vector kernel the processor has, with every length of a short last step.
                    for (int shorter = 1; shorter <= 5 && !wide && !bilinear; ++shorter) {
                        const int m = n - shorter;
                        PinnedReader rd{&pin};
                        auto check = [&](const char* kernel) {
                            EXPECT_TRUE(std::equal(got.begin(), got.begin() + m * 3, expected.begin())) << kernel;
                            EXPECT_TRUE(std::all_of(got.begin() + m * 3, got.end(), [](uint8_t b) { return b == 0; }))
                                << kernel << " wrote past the end";
                        };
                        if (avx2_available()) {
                            std::fill(got.begin(), got.end(), 0);
                            bicubic8_avx2(rd, xf.data(), yf.data(), m, got.data());
                            check("avx2");
                        }
                        if (avx512_available()) {
                            for (bool vbmi : {true, false}) {
                                sampler_allow_vbmi(vbmi);
                                std::fill(got.begin(), got.end(), 0);
                                bicubic8_avx512(rd, xf.data(), yf.data(), m, got.data());
                                check(vbmi ? "avx512 (five pixels a step where possible)" : "avx512");
                            }
                            sampler_allow_vbmi(true);
                        }
                    }
                    unpin_image(pin);
                    unpin_image(pin);  // safe twice
                }
        tile_cursor_voffset = 0;
        tile_cursor_clamp = false;
        tiled_image_free(img);
    }
}

// The faces around the horizon are sampled a run of rows at a time down the columns; whatever rows a
// run holds, the samples must be those of the row-by-row kernel.
TEST(CubeshiftSampler, SamplingDownTheColumnsMatchesRowByRow)
{
    pagestore_init(0, nullptr);
    struct Case {
        int width, height, tile, size;
    };
    // A full sphere with small tiles, and a partial panorama whose horizon faces reach the black above
    // and below it; odd face sizes leave a short last group of columns.
    for (const Case& c : {Case{2048, 1024, 256, 651}, Case{2048, 700, 512, 903}}) {
        TiledImage* img = random_image(6, 11, c.width, c.height, c.tile);
        if (!column_sampling_available(img)) {
            tiled_image_free(img);
            GTEST_SKIP() << "the processor lacks AVX2";
        }
        RenderContext ctx;
        ctx.image = img;
        ctx.geometry = source_geometry(c.width, c.height);
        tile_cursor_voffset = ctx.geometry.voffset;
        tile_cursor_clamp = ctx.geometry.clamp;
        PinnedImage pin;
        ASSERT_TRUE(pin_image(img, pin));
        SampleSource pinned;
        pinned.pinned = &pin;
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
                for (bool fives : {true, false}) {
                    column_sampling_allow_fives(fives);
                    std::fill(got.begin(), got.end(), 0);
                    sample_rows_by_columns(pinned, rows, xf.data(), yf.data(), c.size, out.data());
                    column_sampling_allow_fives(true);
                    ASSERT_EQ(got, expected) << c.height << " face " << face << " rows from " << run[0] << " " << fives;
                }
                if (run[0] == 296 || rows == 1) {  // and through the cursor, which needs the tiles free
                    unpin_image(pin);
                    SampleSource by_cursor;
                    by_cursor.cursor = tile_cursor_create(img);
                    std::fill(got.begin(), got.end(), 0);
                    sample_rows_by_columns(by_cursor, rows, xf.data(), yf.data(), c.size, out.data());
                    ASSERT_EQ(got, expected) << c.height << " face " << face << " cursor, rows from " << run[0];
                    column_sampling_allow_fives(false);
                    std::fill(got.begin(), got.end(), 0);
                    sample_rows_by_columns(by_cursor, rows, xf.data(), yf.data(), c.size, out.data());
                    column_sampling_allow_fives(true);
                    tile_cursor_free(by_cursor.cursor);
                    ASSERT_EQ(got, expected) << c.height << " face " << face << " cursor, rows from " << run[0];
                    ASSERT_TRUE(pin_image(img, pin));
                }
            }
        }
        unpin_image(pin);
        tiled_image_free(img);
    }
    tile_cursor_voffset = 0;
    tile_cursor_clamp = false;
}

TEST(CubeshiftSampler, PinningNeedsEveryTileFree)
{
    pagestore_init(0, nullptr);
    TiledImage* img = random_image(6, 3);
    TileCursor* c = tile_cursor_create(img);
    tile_cursor_fetch(c, 5, 5);  // the cursor holds a tile: no pin
    PinnedImage pin;
    EXPECT_FALSE(pin_image(img, pin));
    EXPECT_TRUE(pin.tiles.empty());
    tile_cursor_free(c);
    EXPECT_TRUE(pin_image(img, pin));
    EXPECT_EQ(pin.tiles.size(), 6u);
    unpin_image(pin);
    tiled_image_free(img);
}
