/*
 * Turns output pixels into panorama positions and decides the size at which pictures are rendered.
 * make_camera fixes rotation and ray depth for a whole picture; ray_position then rotates one
 * pixel's ray and reads longitude and latitude from it. cube_face_of goes the other way, from a
 * direction to a face and a point on it. Both render plans compare the output with
 * default_cube_size and render larger when the panorama holds more detail.
 */
#include "engine/cubeshift/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double pi = 3.14159265358979323846;

struct Mat4 {
    double m[4][4];
};

Mat4 identity()
{
    Mat4 r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

Mat4 multiply(const Mat4& a, const Mat4& b)
{
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Mat4 rot_x(double deg)
{
    double a = deg * pi / 180, c = std::cos(a), s = std::sin(a);
    Mat4 r = identity();
    r.m[1][1] = c, r.m[1][2] = s;
    r.m[2][1] = -s, r.m[2][2] = c;
    return r;
}

Mat4 rot_y(double deg)
{
    double a = deg * pi / 180, c = std::cos(a), s = std::sin(a);
    Mat4 r = identity();
    r.m[0][0] = c, r.m[0][2] = -s;
    r.m[2][0] = s, r.m[2][2] = c;
    return r;
}

Mat4 rot_z(double deg)
{
    double a = deg * pi / 180, c = std::cos(a), s = std::sin(a);
    Mat4 r = identity();
    r.m[0][0] = c, r.m[0][1] = s;
    r.m[1][0] = -s, r.m[1][1] = c;
    return r;
}

}  // namespace

const CubeFace cube_faces[6] = {
    {"_l", "left", 0, -90, 0}, {"_f", "front", 0, 0, 0}, {"_r", "right", 0, 90, 0},
    {"_b", "back", 0, 180, 0}, {"_u", "up", -90, 0, 0},  {"_d", "down", 90, 0, 0},
};

// Vectors are rows, so the leftmost factor acts first: roll, then pitch, then yaw. The closing
// Ry(90) and Rx(90) turn camera axes into sphere axes: the front ray (0, 0, -0.5) ends as (-0.5,
// 0, 0), and camera up becomes the third axis.
Rotation rotation_matrix(double rx, double ry, double rz)
{
    Mat4 m = identity();
    m = multiply(m, rot_z(rz));
    m = multiply(m, rot_x(-rx));
    m = multiply(m, rot_y(ry));
    m = multiply(m, rot_y(90));
    m = multiply(m, rot_x(90));
    Rotation r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[i][j];
    return r;
}

RayCamera make_camera(double rx, double ry, double rz, double fov, int width, int height)
{
    RayCamera cam;
    cam.rot = rotation_matrix(rx, ry, rz);
    cam.u = fov == 90 ? 0.5 : 0.5 / std::tan(fov * pi / 360);
    cam.width = width;
    cam.height = height;
    return cam;
}

void ray_position(const RayCamera& cam, double c, double r, bool cylinder, double& s, double& t)
{
    const double hr = cam.height;
    // x grows to the left and y upwards, both in units of the height: in a 4 x 4 picture column 0
    // and row 0 give 0.375.
    double x = (cam.width / 2.0 - 0.5 - c) / hr;
    double y = (hr / 2 - 0.5 - r) / hr;
    double z = -cam.u;
    const auto& m = cam.rot.m;
    double d0 = x * m[0][0] + y * m[1][0] + z * m[2][0];
    double d1 = x * m[0][1] + y * m[1][1] + z * m[2][1];
    double d2 = x * m[0][2] + y * m[1][2] + z * m[2][2];
    double len = std::sqrt(d0 * d0 + d1 * d1);
    // A vertical ray has no longitude, and the divisions by len below would fail.
    if (len == 0) {
        s = d1 >= 0 ? 0.25 : 0.75;
        t = d2 >= 0 ? 0 : 1;
        return;
    }
    // acos covers half a turn and the sign of d1 picks the half: the right face's centre has d0 =
    // 0 and d1 < 0, so a = 0.25 and s = 0.75.
    double a = std::acos(d0 / len) / (2 * pi);
    s = d1 >= 0 ? a : 1 - a;
    t = cylinder ? 0.5 - (d2 / len) / pi : 0.5 - std::atan(d2 / len) / pi;
}

SourceGeometry source_geometry(int width, int height)
{
    SourceGeometry g;
    g.width = width;
    if (height / 2 == width / 4) {
        g.height = height;
        g.clamp = true;
        g.voffset = 0;
    } else {
        g.height = width / 2;
        g.clamp = false;
        // 4000 x 1000 sits in a sphere of height 2000 with voffset 500; a panorama taller than
        // half its width gets a negative voffset.
        g.voffset = (width / 2 - height) / 2;
    }
    return g;
}

int default_cube_size(int width)
{
    return int(width * 0.3183098861837907 + 0.5);
}

void default_view_size(int input_height, int& width, int& height)
{
    height = input_height / 2;
    width = 4 * height / 3;
}

RenderPlan plan_oversampling(int input_width, int w, int h, double fov, bool fast)
{
    RenderPlan p;
    p.width = w;
    p.height = h;
    int e = default_cube_size(input_width);
    double f = std::floor(std::max(w, h) / std::tan(fov * pi / 360));
    if (fast || !(f < e)) return p;
    // For width 4000, e is 1273. A 500 pixel face at 90 degrees has k = 2.546 and is rendered at
    // 1273; a 200 pixel face has k = 6.365, cut to 4, and is rendered at 800. The 1.0 guards
    // against f = 0.
    double k = e / std::max(f, 1.0);
    p.switch_to_bilinear = k > 2;
    k = std::min(k, 4.0);
    p.width = int(std::lround(k * w));
    p.height = int(std::lround(k * h));
    return p;
}

RenderPlan plan_strip_face(int input_width, int w, int h, bool fast)
{
    RenderPlan p;
    p.width = w;
    p.height = h;
    int l = default_cube_size(input_width);
    if (fast || std::max(w, h) >= l) return p;
    p.width = l;
    p.height = int(int64_t(h) * l / w);
    return p;
}

int cube_face_at(double s, double t, double& u, double& v)
{
    const double lon = (s - 0.5) * 2 * pi, lat = (0.5 - t) * pi;
    return cube_face_of(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon), u, v);
}

int cube_face_of(double x, double y, double z, double& u, double& v)
{
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // Scaling the largest component to 0.5 brings u and v into 0..1; (1, 0, 0.5) gives the right
    // face at u = 0.25. Ties go to front or back, then to a side. The direction must not be zero.
    if (az >= ax && az >= ay) {
        const double k = 0.5 / az;
        u = z > 0 ? 0.5 + x * k : 0.5 - x * k;
        v = 0.5 - y * k;
        return z > 0 ? 1 : 3;
    }
    if (ax >= ay) {
        const double k = 0.5 / ax;
        u = x > 0 ? 0.5 - z * k : 0.5 + z * k;
        v = 0.5 - y * k;
        return x > 0 ? 2 : 0;
    }
    const double k = 0.5 / ay;
    u = 0.5 + x * k;
    v = y > 0 ? 0.5 + z * k : 0.5 - z * k;
    return y > 0 ? face_up : face_down;
}
