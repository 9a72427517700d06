// The converter's geometry: rays of faces and views against the shared face convention, the positions
// of rendered rows (exact and interpolated, vector paths against the plain ones), sizes and plans.
#include "engine/cubeshift/geometry.h"
#include "engine/cubeshift/positions.h"
#include "engine/cubeshift/render.h"
#include "engine/tests/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
    TiledImage* img = tiled_image_create(4000, 2000, pixel_rgba8, 1024);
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
    // One row's exact positions and the same row in interpolated blocks (across the seam behind the
    // back face too), under one setting of the vector switch.
    struct Row {
        std::vector<int32_t> xf, yf, xb, yb;
        bool operator==(const Row&) const = default;
    };
    auto positions = [](unsigned off, const RayCamera& rc, bool cylinder, int r, double sx, double sy) {
        VectorTargetsOff setting(off);
        const size_t w = size_t(rc.width);
        Row row{std::vector<int32_t>(w), std::vector<int32_t>(w), std::vector<int32_t>(w), std::vector<int32_t>(w)};
        exact_row_positions(rc, cylinder, r, 0, rc.width, sx, sy, row.xf.data(), row.yf.data());
        interpolated_row_blocks(rc, cylinder, r, 0, rc.width / 16, sx, sy, row.xb.data(), row.yb.data());
        return row;
    };
    AtScopeEnd unperturb([] { exact_positions_perturb(false); });
    for (bool perturbed : {false, true})
        for (int width : {16384, 300000})
            for (bool cylinder : {false, true})
                for (const Camera& cam : cameras) {
                    exact_positions_perturb(perturbed);
                    const RayCamera rc = make_camera(cam.rx, cam.ry, cam.rz, cam.fov, cam.w, cam.h);
                    const double sx = width * 256.0, sy = width / 2 * 256.0;
                    for (int r = 0; r<cam.h; r += cam.h> 100 ? 7 : 1) {
                        const Row plain = positions(vector_all, rc, cylinder, r, sx, sy);
                        for (unsigned off : {0u, unsigned(vector_avx512)})
                            ASSERT_TRUE(positions(off, rc, cylinder, r, sx, sy) == plain)
                                << width << " " << cylinder << " camera " << cam.rx << "," << cam.ry << " row " << r
                                << " " << vector_setting_name(off);
                    }
                }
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
