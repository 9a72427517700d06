/*
 * Resamples small RGBA images between the equirectangular and the cube layout, and resizes, blurs
 * and greys them. The conversions work backwards: each output pixel is turned into a viewing
 * direction, the direction into a source position, and sample reads the colour there. Faces are
 * numbered left, front, right, back, up, down throughout, and face_of and direction_of_face must
 * keep to the same order and axes.
 */
#include "tilemill/preview.h"

#include "engine/resize/resizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

struct Vec {
    double x, y, z;  // x right, y up, z forward (the front face's centre)
};

// The viewing direction of an equirectangular position: s = 0.5 front, 0.75 right, t = 0 up.
Vec direction_of(double s, double t)
{
    double lon = (s - 0.5) * 2 * pi, lat = (0.5 - t) * pi;
    return {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
}

// atan2 to within about 1e-5 radians: far below a pixel of any preview, and several times faster.
double fast_atan2(double y, double x)
{
    // The polynomial is only used for ratios from 0 to 1; the lines after it unfold the result to
    // the full circle. For y = 1, x = -1 it gives pi / 4, which becomes 3 pi / 4.
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ax == 0 && ay == 0) return 0;
    double a = std::min(ax, ay) / std::max(ax, ay);
    double s = a * a;
    double r = ((((-0.0134804 * s + 0.0574773) * s - 0.1212390) * s + 0.1956359) * s - 0.3329946) * s * a + a;
    if (ay > ax) r = pi / 2 - r;
    if (x < 0) r = pi - r;
    return y < 0 ? -r : r;
}

void position_of(Vec d, double& s, double& t)
{
    double lon = fast_atan2(d.x, d.z);
    double lat = fast_atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    s = 0.5 + lon / (2 * pi);
    t = 0.5 - lat / pi;
}

// Face coordinates (u right, v down, both 0..1) of a direction on the cube at distance 0.5.
int face_of(Vec d, double& u, double& v)
{
    // The largest component picks the face, and k scales it to 0.5. The direction (0.5, 0, 1) has
    // k = 0.5 and lands on the front face at u = 0.75, v = 0.5. Ties go to front or back first,
    // then to the sides. The direction must not be zero.
    double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (az >= ax && az >= ay) {
        double k = 0.5 / az;
        u = d.z > 0 ? 0.5 + d.x * k : 0.5 - d.x * k;
        v = 0.5 - d.y * k;
        return d.z > 0 ? 1 : 3;
    }
    if (ax >= ay) {
        double k = 0.5 / ax;
        u = d.x > 0 ? 0.5 - d.z * k : 0.5 + d.z * k;
        v = 0.5 - d.y * k;
        return d.x > 0 ? 2 : 0;
    }
    double k = 0.5 / ay;
    u = 0.5 + d.x * k;
    v = d.y > 0 ? 0.5 + d.z * k : 0.5 - d.z * k;
    return d.y > 0 ? 4 : 5;
}

// The direction through face coordinates (u, v) of a face.
Vec direction_of_face(int face, double u, double v)
{
    // The result is not of unit length, which does no harm because position_of uses only ratios of
    // the components.
    double a = u - 0.5, b = 0.5 - v;  // a right, b up on the face
    switch (face) {
        case 0: return {-0.5, b, a};
        case 1: return {a, b, 0.5};
        case 2: return {0.5, b, -a};
        case 3: return {-a, b, -0.5};
        case 4: return {a, 0.5, -b};
        default: return {a, -0.5, b};
    }
}

// Bilinear sample at pixel-centre coordinates; x wraps or clamps, y clamps.
void sample(const RgbaImage& img, double x, double y, bool wrap_x, uint8_t* out)
{
    // Pixel centres lie at half coordinates, so 0.5 must map to column 0 with no blending. Left of
    // it x0 becomes -1, which wraps to the last column or clamps to the first; floor is needed
    // because a cast would round towards zero.
    x -= 0.5;
    y -= 0.5;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto cx = [&](int v) {
        if (wrap_x) return ((v % img.width) + img.width) % img.width;
        return std::clamp(v, 0, img.width - 1);
    };
    auto cy = [&](int v) { return std::clamp(v, 0, img.height - 1); };
    const uint8_t* p00 = img.row(cy(y0)) + cx(x0) * 4;
    const uint8_t* p10 = img.row(cy(y0)) + cx(x0 + 1) * 4;
    const uint8_t* p01 = img.row(cy(y0 + 1)) + cx(x0) * 4;
    const uint8_t* p11 = img.row(cy(y0 + 1)) + cx(x0 + 1) * 4;
    for (int c = 0; c < 4; ++c) {
        double top = p00[c] + (p10[c] - p00[c]) * fx;
        double bottom = p01[c] + (p11[c] - p01[c]) * fx;
        out[c] = uint8_t(std::clamp(top + (bottom - top) * fy + 0.5, 0.0, 255.0));
    }
}

// The sphere turned by +90 or -90 degrees about the left-right axis.
RgbaImage turned(const RgbaImage& src, int sign)
{
    RgbaImage out(src.width, src.height);
    // The longitude depends only on the column, so its sine and cosine are computed once instead
    // of for each row.
    std::vector<double> sin_lon(size_t(out.width)), cos_lon(size_t(out.width));
    for (int x = 0; x < out.width; ++x) {
        double lon = ((x + 0.5) / out.width - 0.5) * 2 * pi;
        sin_lon[size_t(x)] = std::sin(lon);
        cos_lon[size_t(x)] = std::cos(lon);
    }
    for (int y = 0; y < out.height; ++y) {
        double lat = (0.5 - (y + 0.5) / out.height) * pi;
        double sin_lat = std::sin(lat), cos_lat = std::cos(lat);
        for (int x = 0; x < out.width; ++x) {
            Vec d{cos_lat * sin_lon[size_t(x)], sin_lat, cos_lat * cos_lon[size_t(x)]};
            // With sign 1 the front of the result reads the down pole and the back reads the up
            // pole. Sign -1 undoes this exactly, apart from the resampling.
            Vec r{d.x, -d.z * sign, d.y * sign};
            double s, t;
            position_of(r, s, t);
            sample(src, s * src.width, t * src.height, true, out.row(y) + x * 4);
        }
    }
    return out;
}

}  // namespace

RgbaImage resize_rgba(const RgbaImage& src, int width, int height, ResizeFilter filter, bool wrap)
{
    ResizerPtr r(resizer_create(width, height, src.width, src.height, color_rgba8, filter, wrap));
    if (!r) return {};
    RgbaImage out(width, height);
    int produced = 0;
    // One source row may complete no output row or, when enlarging, several; the inner loop
    // fetches the further ones with a null row before the next source row goes in.
    for (int y = 0; y < src.height && produced < height; ++y) {
        if (!resizer_feed(r.get(), src.row(y), out.row(produced))) continue;
        ++produced;
        while (produced < height && resizer_feed(r.get(), nullptr, out.row(produced))) ++produced;
    }
    return out;
}

RgbaImage equirect_from_faces(const RgbaImage faces[6], int width, int height)
{
    RgbaImage out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double u, v;
            int f = face_of(direction_of((x + 0.5) / width, (y + 0.5) / height), u, v);
            // Positions are scaled by the size of the face they fall on, so the six faces may
            // differ in size. Samples clamp at face edges and do not reach into the neighbouring
            // face.
            const RgbaImage& face = faces[f];
            sample(face, u * face.width, v * face.height, false, out.row(y) + x * 4);
        }
    }
    return out;
}

RgbaImage cube_strip(const RgbaImage& equirect, int face_size)
{
    RgbaImage out(face_size, face_size * 6);
    for (int f = 0; f < 6; ++f) {
        for (int y = 0; y < face_size; ++y) {
            for (int x = 0; x < face_size; ++x) {
                double s, t;
                position_of(direction_of_face(f, (x + 0.5) / face_size, (y + 0.5) / face_size), s, t);
                // Face f starts at row f * face_size, so the six faces stand below one another in
                // number order.
                sample(equirect, s * equirect.width, t * equirect.height, true, out.row(f * face_size + y) + x * 4);
            }
        }
    }
    return out;
}

void smooth_preview(RgbaImage& image, int percent, bool flat, bool wrap)
{
    if (percent <= 0 || image.width < 1 || image.height < 1) return;
    int w = image.width, h = image.height;
    // The blur shrinks the image and enlarges it again: 75 percent of a height of 1024 leaves 256
    // rows. The minimum of 9 also covers 100 percent and more.
    int rh = std::max((100 - percent) * h / 100, 9);
    int rw = flat ? std::max((100 - percent) * w / 100, 9) : 2 * rh;
    auto blur = [&](const RgbaImage& img, bool blur_wrap) {
        return resize_rgba(resize_rgba(img, rw, rh, filter_cubic, blur_wrap), w, h, filter_cubic, blur_wrap);
    };
    RgbaImage plain = blur(image, wrap);
    if (flat) {
        image = std::move(plain);
        return;
    }
    // Near the poles an equirectangular row is stretched sideways, so blurring it directly smears
    // unevenly. This second blur is made with the poles turned to the horizon and then turned
    // back.
    RgbaImage turned_blur = turned(blur(turned(image, 1), true), -1);
    for (int y = 0; y < h; ++y) {
        // The weight of the turned blur falls from 256 in the top row to 0 in the middle and rises
        // again below. At a height of 512, row 128 takes half of each.
        int t = std::abs(h - 2 * y) * 256 / h;
        uint8_t* out = image.row(y);
        const uint8_t* a = turned_blur.row(y);
        const uint8_t* b = plain.row(y);
        for (int i = 0; i < w * 4; ++i) out[i] = uint8_t((t * a[i] + (256 - t) * b[i] + 128) / 256);
    }
}

void make_gray(RgbaImage& image)
{
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        uint8_t* p = &image.pixels[i];
        // The weights add up to 256, so white stays 255. The fourth byte, alpha, is left alone.
        uint8_t g = uint8_t((77 * p[0] + 150 * p[1] + 29 * p[2]) / 256);
        p[0] = p[1] = p[2] = g;
    }
}
