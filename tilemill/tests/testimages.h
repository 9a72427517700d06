// Small images written with the engine for the tiler's tests.
#pragma once

#include "engine/imagefile/imagefile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Width and height of an image file; 0 x 0 when it cannot be opened.
inline std::pair<int, int> size_of(const std::string& path)
{
    ImageFile* f = open_image_file(path);
    if (!f) return {0, 0};
    std::pair<int, int> s{f->width, f->height};
    close_image_file(f);
    return s;
}

// An RGB image (8-bit unless the format says otherwise) with a smooth pattern; true on success.
inline bool write_test_image(const std::string& path, int w, int h, ColorFormat format = color_rgb8, uint8_t r = 0,
                             uint8_t g = 0, uint8_t b = 0)
{
    ImageFile* f = create_image_file(path, kind_by_extension, w, h, format);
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

// The start of a JPEG file up to its EXIF block: GPS 48.51 N/S, 11.25 E/W, heading 270.5, and a
// user comment.
inline std::string jpeg_exif_header(bool south, bool west, const std::string& comment)
{
    std::string t = std::string("II*\0\x08\0\0\0", 8);
    auto u16 = [&](uint32_t v) { t += char(v & 0xFF), t += char(v >> 8 & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        u16(tag), u16(type), u32(count), u32(value);
    };
    // IFD0 at 8: two pointers. GPS IFD at 38, Exif IFD after it.
    const uint32_t gps = 38, gps_entries = 5, gps_data = gps + 2 + gps_entries * 12 + 4;
    const uint32_t exif = gps_data + 7 * 8, exif_data = exif + 2 + 12 + 4;
    u16(2);
    entry(34853, 4, 1, gps);
    entry(34665, 4, 1, exif);
    u32(0);
    u16(gps_entries);
    entry(1, 2, 2, south ? 'S' : 'N');
    entry(2, 5, 3, gps_data);
    entry(3, 2, 2, west ? 'W' : 'E');
    entry(4, 5, 3, gps_data + 24);
    entry(17, 5, 1, gps_data + 48);
    u32(0);
    for (uint32_t v : {48u, 1u, 30u, 1u, 36u, 1u, 11u, 1u, 15u, 1u, 0u, 1u, 2705u, 10u}) u32(v);
    u16(1);
    entry(37510, 7, uint32_t(comment.size()), exif_data);
    u32(0);
    t += comment;
    std::string app1 = std::string("Exif\0\0", 6) + t;
    std::string jpeg = "\xFF\xD8\xFF\xE1";
    jpeg += char((app1.size() + 2) >> 8), jpeg += char((app1.size() + 2) & 0xFF);
    return jpeg + app1;
}

// A real image with the EXIF block above: the writer's JPEG with the block after its first marker.
inline bool write_test_image_with_gps(const std::string& path, int w, int h, bool south, bool west)
{
    if (!write_test_image(path, w, h)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string out = jpeg_exif_header(south, west, "") + bytes.substr(2);
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}
