// Small images written with the engine for the tiler's tests.
#pragma once

#include "engine/imagefile/imagefile.h"

#include <cstdint>
#include <string>
#include <vector>

// An RGB image (8-bit unless the format says otherwise) with a smooth pattern; true on success.
inline bool write_test_image(const std::string& path, int w, int h, ColorFormat format = color_rgb8, uint8_t r = 0,
                             uint8_t g = 0, uint8_t b = 0)
{
    ImageFile* f = create_image_file(path, 0, w, h, format);
    if (!f) return false;
    int channels = 0, bits = 0;
    color_format_layout(format, channels, bits);
    std::vector<uint8_t> row(size_t(w) * channels * bits / 8);
    bool solid = r || g || b;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                uint8_t v = solid ? (c == 0 ? r : c == 1 ? g : c == 2 ? b : 255) : uint8_t((x + 2 * y + 60 * c) & 255);
                if (bits == 16)
                    reinterpret_cast<uint16_t*>(row.data())[size_t(x) * channels + c] = uint16_t(v * 257);
                else
                    row[size_t(x) * channels + c] = v;
            }
        if (!write_image_line(f, row.data())) return false;
    }
    return close_image_file(f);
}

// A TIFF that holds only its header: enough for size recognition of very large images.
inline std::string tiff_header_only(uint32_t w, uint32_t h)
{
    std::string t = std::string("II*\0\x08\0\0\0", 8);
    auto u16 = [&](uint32_t v) { t += char(v & 0xFF), t += char(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u16(2);
    u16(256), u16(4), u32(1), u32(w);
    u16(257), u16(4), u32(1), u32(h);
    u32(0);
    return t;
}
