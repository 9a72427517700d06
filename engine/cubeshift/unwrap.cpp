/*
 * Builds a panorama JPEG, four face edges wide and two high, from six square face images.
 * unwrap_cube loads and checks the faces, then goes through the output row by row: each pixel's
 * longitude and latitude give a direction, cube_face_of turns that into a face and a position on
 * it, and sample_face blends four face pixels into 8-bit RGB. One output row is held at a time and
 * written before the next is computed.
 */
#include "engine/cubeshift/unwrap.h"

#include "engine/cubeshift/geometry.h"
#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/tiledload.h"
#include "engine/pagestore/tilecursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int jpeg_max_size = 65500;

// Owns the images and cursors, so every early return of unwrap_cube, also after a load that
// stopped half way, frees what was opened.
struct Faces {
    TiledImage* image[6] = {};
    TileCursor* cursor[6] = {};
    ~Faces()
    {
        for (int i = 0; i < 6; ++i) {
            tile_cursor_free(cursor[i]);
            tiled_image_free(image[i]);
        }
    }
};

// R, G, B of a pixel of pixel type 0, 6 or 7, as 8-bit values.
inline void rgb_of(const uint8_t* p, int code, uint32_t out[3])
{
    if (code == pixel_gray8) {
        out[0] = out[1] = out[2] = p[0];
    } else if (code == pixel_rgba8) {
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
    } else {
        const uint16_t* w = reinterpret_cast<const uint16_t*>(p);
        for (int c = 0; c < 3; ++c) out[c] = w[c] >> 8;
    }
}

// Bilinear sample at (u, v) of a face of edge a, pixel centres at half-integers, edges clamped;
// weights in 1/256 steps, rounded.
void sample_face(TileCursor* c, int code, int a, double u, double v, uint8_t* out)
{
    // Floor, not a plain cast, keeps the steps even below zero. At u = 0 the result is -128: x0 is
    // -1 with fraction 128, and clamping makes both columns 0, so the edge pixel is repeated.
    const int px = int(std::floor((u * a - 0.5) * 256)), py = int(std::floor((v * a - 0.5) * 256));
    const int x0 = px >> 8, y0 = py >> 8;
    const uint32_t fx = uint32_t(px & 255), fy = uint32_t(py & 255);
    const int xa = std::clamp(x0, 0, a - 1), xb = std::clamp(x0 + 1, 0, a - 1);
    const int ya = std::clamp(y0, 0, a - 1), yb = std::clamp(y0 + 1, 0, a - 1);
    uint32_t p00[3], p10[3], p01[3], p11[3];
    // Each pixel is converted before the next fetch, which may let go of the tile the returned
    // pointer leads into.
    rgb_of(tile_cursor_fetch(c, xa, ya), code, p00);
    rgb_of(tile_cursor_fetch(c, xb, ya), code, p10);
    rgb_of(tile_cursor_fetch(c, xa, yb), code, p01);
    rgb_of(tile_cursor_fetch(c, xb, yb), code, p11);
    for (int k = 0; k < 3; ++k) {
        uint32_t top = p00[k] * (256 - fx) + p10[k] * fx, bottom = p01[k] * (256 - fx) + p11[k] * fx;
        // 32768 is half of the total weight 65536. Halfway between columns of 0 and 1 the sum is
        // 32768, and adding the half gives 1.
        out[k] = uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
    }
}

bool load_faces(const std::string faces[6], Faces& f, std::string& error)
{
    for (int i = 0; i < 6; ++i) {
        last_image_error();  // a reason left by an earlier file is not this one's
        f.image[i] = load_tiled_image(faces[i], 1024);
        if (!f.image[i]) {
            std::string reason = last_image_error();
            error = "cannot read the face " + faces[i] + (reason.empty() ? "" : " - " + reason);
            return false;
        }
        int code = f.image[i]->pixel_code;
        if (code != pixel_gray8 && code != pixel_rgba8 && code != pixel_rgba16) {
            error = "unsupported pixel format in " + faces[i];
            return false;
        }
        // For the first face this is the face itself, so only its squareness is tested; later ones
        // must also match its width.
        const TiledImage& first = *f.image[0];
        if (f.image[i]->width != f.image[i]->height || f.image[i]->width != first.width) {
            error = "the faces must be squares of one size: " + faces[i] + " is " + std::to_string(f.image[i]->width) +
                    "x" + std::to_string(f.image[i]->height) + ", " + faces[0] + " is " + std::to_string(first.width) +
                    "x" + std::to_string(first.height);
            return false;
        }
        f.cursor[i] = tile_cursor_create(f.image[i], 0, true);  // face edges repeat their last row
    }
    return true;
}

}  // namespace

// The faces must come in the order in which cube_face_of numbers them, since its result indexes
// them directly. When this returns false, error holds the reason.
bool unwrap_cube(const std::string faces[6], const std::string& output, std::string& error)
{
    pagestore_init(0, nullptr);
    Faces f;
    if (!load_faces(faces, f, error)) return false;
    const int a = f.image[0]->width;
    // Computed in 64 bits and tested before the int products below, so these cannot overflow. The
    // largest edge that passes is 16375, for a width of 65500.
    if (4LL * a > jpeg_max_size) {
        error = "faces of " + std::to_string(a) + " pixels make a panorama too wide for a JPEG";
        return false;
    }
    const int width = 4 * a, height = 2 * a;
    ImageFileOptions options;
    options.jpeg_quality = 90;
    options.jpeg_optimize = false;  // optimized coding would hold the whole picture's coefficients in memory
    ImageFile* out = create_image_file(output, kind_jpeg, width, height, color_rgb8, &options);
    if (!out) {
        error = "cannot create " + output;
        return false;
    }
    // Longitude varies along a row and latitude down the columns: their sines and cosines once each.
    std::vector<double> sin_lon(static_cast<size_t>(width)), cos_lon(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // The middle of the row is longitude 0, which looks along the third axis; the ends
        // approach -pi and pi. Half a pixel is added to sample at pixel centres.
        double lon = ((x + 0.5) / width - 0.5) * 2 * pi;
        sin_lon[size_t(x)] = std::sin(lon);
        cos_lon[size_t(x)] = std::cos(lon);
    }
    std::vector<uint8_t> row(size_t(width) * 3);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        // Latitude falls from near pi / 2 in the top row to near -pi / 2 in the bottom one. With
        // the height half the width, a pixel spans the same angle both ways.
        double lat = (0.5 - (y + 0.5) / height) * pi, cl = std::cos(lat), sl = std::sin(lat);
        for (int x = 0; x < width; ++x) {
            double u, v;
            int face = cube_face_of(cl * sin_lon[size_t(x)], sl, cl * cos_lon[size_t(x)], u, v);
            sample_face(f.cursor[face], f.image[face]->pixel_code, a, u, v, &row[size_t(x) * 3]);
        }
        ok = write_image_line(out, row.data());
    }
    // The close stands first in the condition so that it also runs after a failed row; the
    // incomplete file is then removed.
    if (!close_image_file(out) || !ok) {
        std::remove(output.c_str());
        error = "cannot write " + output;
        return false;
    }
    return true;
}
