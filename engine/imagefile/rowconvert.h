// Private to engine/imagefile: row converters from file layouts to TiledImage pixel types.
#pragma once

#include "engine/vector.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Converts n pixels of a source row into a destination row.
using RowConverter = void (*)(const uint8_t* in, uint8_t* out, size_t n);

inline void convert_copy1(const uint8_t* in, uint8_t* out, size_t n)
{
    std::memcpy(out, in, n);
}
inline void convert_copy8(const uint8_t* in, uint8_t* out, size_t n)
{
    std::memcpy(out, in, 8 * n);
}

// Four pixels a step with one byte shuffle; each 16-byte load reads 4 bytes past its 12, so the
// last pixels go one by one.
template <uint8_t Alpha>
__attribute__((target("ssse3"))) void convert_rgb8_to_bgra_ssse3(const uint8_t* in, uint8_t* out, size_t n)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(int32_t(uint32_t(Alpha) << 24));
    size_t i = 0;
    for (; i + 6 <= n; i += 4, in += 12, out += 16) {
        __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(v, alpha));
    }
    for (; i < n; ++i, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = Alpha;
    }
}

template <uint8_t Alpha>
void convert_rgb8_to_bgra(const uint8_t* in, uint8_t* out, size_t n)
{
    if (vector_enabled(vector_ssse3)) return convert_rgb8_to_bgra_ssse3<Alpha>(in, out, n);
    for (size_t i = 0; i < n; ++i, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = Alpha;
    }
}

inline void convert_rgba8_to_bgra(const uint8_t* in, uint8_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
    }
}

// Host-order words R, G, B to R, G, B, 65535.
inline void convert_rgb16_to_rgba16(const uint8_t* in, uint8_t* out, size_t n)
{
    const uint16_t opaque = 0xFFFF;
    for (size_t i = 0; i < n; ++i, in += 6, out += 8) {
        std::memcpy(out, in, 6);
        std::memcpy(out + 6, &opaque, 2);
    }
}

// Adobe CMYK as libjpeg delivers it (inverted) to B, G, R, 0.
inline void convert_cmyk_to_bgr0(const uint8_t* in, uint8_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i, in += 4, out += 4) {
        int k = in[3];
        out[0] = uint8_t(std::max(0, k + in[2] - 255));
        out[1] = uint8_t(std::max(0, k + in[1] - 255));
        out[2] = uint8_t(std::max(0, k + in[0] - 255));
        out[3] = 0;
    }
}
