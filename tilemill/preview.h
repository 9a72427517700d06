// The pixel work of preview images: small RGBA pictures held in memory, scaled with the engine's
// resizer, turned between cube faces and equirectangular images, smoothed and greyed.
#pragma once

#include "engine/resize/filters.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Four bytes a pixel (R, G, B, A), rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4) {}
    uint8_t* row(int y) { return &pixels[size_t(y) * size_t(width) * 4]; }
    const uint8_t* row(int y) const { return &pixels[size_t(y) * size_t(width) * 4]; }
};

// Scales with the resizer; returns an empty image for an unknown filter.
RgbaImage resize_rgba(const RgbaImage& src, int width, int height, ResizeFilter filter, bool wrap);

// Renders an equirectangular image from six faces (left, front, right, back, up, down).
RgbaImage equirect_from_faces(const RgbaImage faces[6], int width, int height);

// Six faces of face_size sampled from an equirectangular image, stacked left, front, right, back,
// up, down from top to bottom.
RgbaImage cube_strip(const RgbaImage& equirect, int face_size);

// Blurs by scaling down and up again; a sphere is also blurred turned by 90 degrees, so that its
// poles are smoothed as much as its equator, and the two are mixed row by row.
void smooth_preview(RgbaImage& image, int percent, bool flat, bool wrap);

// (77 R + 150 G + 29 B) / 256 into all three colour bytes.
void make_gray(RgbaImage& image);
