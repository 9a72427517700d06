/*
 * Turns fixed-point positions in a panorama into RGB pixels, and locks whole images so that
 * several threads can read them. A row goes from sample_row, which picks the pinned image or the
 * cursor as reader, to sample_with, which picks a kernel by pixel size, sampling switch and
 * processor. The portable kernels gather a small block of pixels for each position, then
 * interpolate along its rows and last between them. An image has to be pinned before a source
 * refers to its pin, and stay so until the last row is sampled.
 */
#include "engine/cubeshift/sampler.h"

#include "engine/cubeshift/psampler.h"
#include "engine/vector.h"

namespace {

// Four channels of one pixel side by side; the arithmetic of catmull_rom_fixed, lane by lane.
typedef int32_t v4i __attribute__((vector_size(16)));
typedef uint32_t v4u __attribute__((vector_size(16)));

template <int Bpp>
__attribute__((always_inline)) inline v4i load(const uint8_t* p)
{
    if constexpr (Bpp == 4) {
        // 255 * 257 = 65535, so 8-bit samples span the same range as 16-bit ones and share one
        // cubic step.
        return v4i{p[0], p[1], p[2], p[3]} * 257;  // 8-bit values widened to 16 bits
    } else {
        uint16_t w[4];
        std::memcpy(w, p, 8);
        return v4i{w[0], w[1], w[2], w[3]};
    }
}

__attribute__((always_inline)) inline v4i cubic(v4i p0, v4i p1, v4i p2, v4i p3, int32_t f)
{
    v4i a = ((3 * (p1 - p2) + p3 - p0) * f) >> 8;
    v4i b = (f * a + 2 * (p0 + 2 * p2) - 5 * p1 - p3) >> 8;
    return p1 + (((b + p2 - p0) * f) >> 9);
}

template <int Bpp>
__attribute__((always_inline)) inline v4i cubic_row(const uint8_t* p, int32_t f)
{
    return cubic(load<Bpp>(p), load<Bpp>(p + Bpp), load<Bpp>(p + 2 * Bpp), load<Bpp>(p + 3 * Bpp), f);
}

inline int32_t clamp(int32_t v, int32_t hi)
{
    return v < 0 ? 0 : v > hi ? hi : v;
}

// Stores lanes as R, G, B: 8-bit images keep B, G, R, A, 16-bit ones R, G, B, A.
template <int Bpp>
__attribute__((always_inline)) inline void store(int32_t c0, int32_t c1, int32_t c2, void* out, int i)
{
    if constexpr (Bpp == 4) {
        uint8_t* o = static_cast<uint8_t*>(out) + size_t(i) * 3;
        o[0] = uint8_t(c2);
        o[1] = uint8_t(c1);
        o[2] = uint8_t(c0);
    } else {
        uint16_t* o = static_cast<uint16_t*>(out) + size_t(i) * 3;
        o[0] = uint16_t(c0);
        o[1] = uint16_t(c1);
        o[2] = uint16_t(c2);
    }
}

template <int Bpp, class Reader>
__attribute__((always_inline)) inline void bicubic_span(Reader rd, const int32_t* xf, const int32_t* yf, int n,
                                                        void* out)
{
    TileView view;
    const uint8_t* rows[4];
    uint8_t scratch[4 * 4 * Bpp];
    for (int i = 0; i < n; ++i) {
        // Mask and shift agree below zero too: -128 is pixel -1 with fraction 128, and the block
        // starts one pixel earlier, at -2.
        int32_t fx = xf[i] & 255, fy = yf[i] & 255;
        gather<Bpp, 4>(rd, view, (xf[i] >> 8) - 1, (yf[i] >> 8) - 1, rows, scratch);
        v4i v = cubic(cubic_row<Bpp>(rows[0], fx), cubic_row<Bpp>(rows[1], fx), cubic_row<Bpp>(rows[2], fx),
                      cubic_row<Bpp>(rows[3], fx), fy);
        if constexpr (Bpp == 4) {
            // Full white gives (65535 + 127) >> 8 = 256, so the clamp is needed even where the
            // cubic does not overshoot.
            v = (v + 127) >> 8;
            store<Bpp>(clamp(v[0], 255), clamp(v[1], 255), clamp(v[2], 255), out, i);
        } else {
            store<Bpp>(clamp(v[0], 65535), clamp(v[1], 65535), clamp(v[2], 65535), out, i);
        }
    }
}

template <int Bpp, class Reader>
__attribute__((always_inline)) inline void bilinear_span(Reader rd, const int32_t* xf, const int32_t* yf, int n,
                                                         void* out)
{
    TileView view;
    const uint8_t* rows[2];
    uint8_t scratch[2 * 2 * Bpp];
    for (int i = 0; i < n; ++i) {
        uint32_t fx = uint32_t(xf[i] & 255), fy = uint32_t(yf[i] & 255);
        gather<Bpp, 2>(rd, view, xf[i] >> 8, yf[i] >> 8, rows, scratch);
        v4u p[4];
        for (int k = 0; k < 4; ++k) {
            // The high bit of k picks the row and the low bit the pixel: top left, top right,
            // bottom left, bottom right.
            const uint8_t* q = rows[k >> 1] + (k & 1) * Bpp;
            if constexpr (Bpp == 4) {
                p[k] = v4u{q[0], q[1], q[2], q[3]};
            } else {
                uint16_t w[4];
                std::memcpy(w, q, 8);
                p[k] = v4u{w[0], w[1], w[2], w[3]};
            }
        }
        // Both weights of a pass sum to 256, so the result stays within the four samples and needs
        // no clamp. Samples 100 and 200 at fraction 64 give 32000, which is 125 * 256.
        v4u top = p[0] * (256 - fx) + p[1] * fx;
        v4u bottom = p[2] * (256 - fx) + p[3] * fx;
        v4u v = (top * (256 - fy) + bottom * fy) >> 16;  // fits: 65535 * 65536 < 2^32
        store<Bpp>(int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), out, i);
    }
}

template <class Reader>
void sample_with(Reader rd, int bpp, bool bilinear, const int32_t* xf, const int32_t* yf, int n, void* out)
{
    // The portable kernels serve 16-bit images, bilinear sampling and 8-bit ones without AVX2.
    if (bpp == 4) {
        // The first test that passes wins, so the kernels go from the widest registers down to the
        // portable one.
        if (bilinear)
            bilinear_span<4>(rd, xf, yf, n, out);
        else if (vector_enabled(vector_avx512 | vector_avx512_vbmi))
            bicubic8_vbmi(rd, xf, yf, n, static_cast<uint8_t*>(out));
        else if (vector_enabled(vector_avx512))
            bicubic8_avx512(rd, xf, yf, n, static_cast<uint8_t*>(out));
        else if (vector_enabled(vector_avx2))
            bicubic8_avx2(rd, xf, yf, n, static_cast<uint8_t*>(out));
        else
            bicubic_span<4>(rd, xf, yf, n, out);
    } else {
        if (bilinear)
            bilinear_span<8>(rd, xf, yf, n, out);
        else
            bicubic_span<8>(rd, xf, yf, n, out);
    }
}

}  // namespace

bool pin_image(TiledImage* image, PinnedImage& pin, int voffset, bool clamp)
{
    // The pin may still hold tiles from an earlier call; if they belong to this image, they would
    // count as locked below and make the pin fail.
    unpin_image(pin);
    const size_t count = size_t(image->tiles_across) * size_t(image->tiles_down);
    int64_t missing = 0;
    for (size_t i = 0; i < count; ++i) {
        const PageList* list = pagestore_list_of(image->tiles[i].handle);
        if (list == &ml_locked) return false;
        if (list != &ml_cached) missing += image->tiles[i].handle->size;
    }
    // Checked before the first lock, so an image that is too large is refused without loading a
    // tile.
    if (missing > pagestore_available()) return false;
    // Set before the loop because unpin_image needs the image to release what was locked when a
    // later tile fails.
    pin.image = image;
    pin.voffset = voffset;
    pin.clamp = clamp;
    pin.tiles.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const void* data = pagestore_getmem_for_reading(image->tiles[i].handle);
        if (!data) {
            unpin_image(pin);
            return false;
        }
        pin.tiles.push_back(static_cast<const uint8_t*>(data));
    }
    return true;
}

void unpin_image(PinnedImage& pin)
{
    // Goes by the tiles recorded, not the image's tile count: if the third lock failed, exactly
    // the first two are released.
    if (pin.image)
        for (size_t i = 0; i < pin.tiles.size(); ++i) pagestore_release(pin.image->tiles[i].handle);
    pin.tiles.clear();
    pin.image = nullptr;
}

void sample_row(const SampleSource& source, bool bilinear, const int32_t* xf, const int32_t* yf, int n, void* out)
{
    // The pin wins when both are set; without one the cursor must not be null. The reader type is
    // fixed here once for the row, so the kernels do not choose again at each pixel.
    if (source.pinned)
        sample_with(PinnedReader{source.pinned}, source.pinned->image->bytes_per_pixel, bilinear, xf, yf, n, out);
    else
        sample_with(CursorReader{source.cursor}, source.cursor->bytes_per_pixel, bilinear, xf, yf, n, out);
}
