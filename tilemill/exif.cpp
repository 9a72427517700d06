/*
 * Extracts the GPS position and the user's description from a JPEG's EXIF data. Both readers load
 * the EXIF segment into memory, open it as a TIFF structure and follow a pointer tag from the
 * first directory to a sub-directory, where find_tag locates the values. Offsets are relative to
 * the start of the TIFF data and checked against the block's size. When a needed step fails, the
 * result is a default GpsInfo or an empty string, with no error printed.
 */
#include "tilemill/exif.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reads the payload of the first APP1 "Exif" segment of a JPEG file, stopping at the image data.
bool read_exif_block(const std::string& path, std::vector<uint8_t>& block)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    uint8_t head[2];
    if (std::fread(head, 1, 2, f.get()) != 2 || head[0] != 0xFF || head[1] != 0xD8) return false;
    for (;;) {
        int c = std::fgetc(f.get());
        if (c == EOF) return false;
        if (c != 0xFF) return false;
        int marker;
        // A marker may be preceded by any number of 0xFF fill bytes, so the marker is the first
        // byte that differs.
        do marker = std::fgetc(f.get());
        while (marker == 0xFF);
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) return false;
        // These markers stand alone; reading a length after them would swallow the next marker.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        uint8_t len_bytes[2];
        if (std::fread(len_bytes, 1, 2, f.get()) != 2) return false;
        // The length is big-endian whatever the TIFF byte order, and counts its own two bytes: 00
        // 10 means 16, so 14 bytes follow.
        size_t length = size_t(len_bytes[0]) << 8 | len_bytes[1];
        if (length < 2) return false;
        length -= 2;
        if (marker == 0xE1 && length > 6) {
            block.resize(length);
            if (std::fread(block.data(), 1, length, f.get()) != length) return false;
            if (std::memcmp(block.data(), "Exif\0\0", 6) == 0) {
                // Dropping the six-byte signature puts the TIFF header at index 0, so offsets
                // stored in the file work directly as indexes into the block.
                block.erase(block.begin(), block.begin() + 6);
                return true;
            }
            continue;
        }
        if (std::fseek(f.get(), long(length), SEEK_CUR) != 0) return false;
    }
}

// A TIFF structure inside the EXIF block; every read is bounds-checked.
struct TiffView {
    // Refers to the caller's block without copying it, so the block must outlive the view and keep
    // its contents.
    const std::vector<uint8_t>& data;
    bool little = true;

    bool u16(size_t at, uint32_t& v) const
    {
        if (at + 2 > data.size()) return false;
        v = little ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
        return true;
    }
    bool u32(size_t at, uint32_t& v) const
    {
        if (at + 4 > data.size()) return false;
        const uint8_t* p = &data[at];
        v = little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                   : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
        return true;
    }
};

struct Entry {
    uint32_t type = 0;
    uint32_t count = 0;
    size_t value_at = 0;  // offset of the value bytes (inline or pointed to)
};

size_t type_size(uint32_t type)
{
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7: return 1;
        case 3:
        case 8: return 2;
        case 4:
        case 9:
        case 11: return 4;
        case 5:
        case 10:
        case 12: return 8;
        default: return 0;
    }
}

bool find_tag(const TiffView& t, size_t ifd, uint32_t tag, Entry& out)
{
    uint32_t count;
    if (!t.u16(ifd, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each after a two-byte count: tag at 0, type at 2, count at 4, value
        // or offset at 8. In a directory at offset 8, the second entry starts at 22.
        size_t at = ifd + 2 + size_t(i) * 12;
        uint32_t id, type, n, offset;
        if (!t.u16(at, id) || !t.u16(at + 2, type) || !t.u32(at + 4, n)) return false;
        if (id != tag) continue;
        size_t bytes = type_size(type) * size_t(n);
        if (bytes == 0 && n != 0) return false;
        out.type = type;
        out.count = n;
        // Values of up to four bytes sit in the entry itself; larger ones, such as three rationals
        // of 8 bytes each, are stored elsewhere and the entry holds their offset.
        if (bytes <= 4) {
            out.value_at = at + 8;
        } else {
            if (!t.u32(at + 8, offset)) return false;
            out.value_at = offset;
        }
        // Checks the whole value, which lets reference and read_description index the block
        // directly after a successful lookup.
        return out.value_at + bytes <= t.data.size();
    }
    return false;
}

bool open_tiff(const std::vector<uint8_t>& block, TiffView& t, size_t& ifd0)
{
    if (block.size() < 8) return false;
    if (block[0] == 'I' && block[1] == 'I')
        t.little = true;
    else if (block[0] == 'M' && block[1] == 'M')
        t.little = false;
    else
        return false;
    uint32_t offset;
    if (!t.u32(4, offset)) return false;
    ifd0 = offset;
    return true;
}

bool sub_ifd(const TiffView& t, size_t ifd, uint32_t tag, size_t& out)
{
    Entry e;
    uint32_t offset;
    if (!find_tag(t, ifd, tag, e) || !t.u32(e.value_at, offset)) return false;
    out = offset;
    return true;
}

bool rational(const TiffView& t, size_t at, double& v)
{
    uint32_t num, den;
    if (!t.u32(at, num) || !t.u32(at + 4, den) || den == 0) return false;
    v = double(num) / double(den);
    return true;
}

bool degrees(const TiffView& t, size_t gps, uint32_t tag, double& v)
{
    Entry e;
    double d, m, s;
    if (!find_tag(t, gps, tag, e) || e.type != 5 || e.count < 3) return false;
    if (!rational(t, e.value_at, d) || !rational(t, e.value_at + 8, m) || !rational(t, e.value_at + 16, s))
        return false;
    // Degrees, minutes and seconds are separate fractions: 48/1, 30/1 and 36/1 give 48 + 0.5 +
    // 0.01 = 48.51.
    v = d + m / 60.0 + s / 3600.0;
    return true;
}

char reference(const TiffView& t, size_t gps, uint32_t tag)
{
    Entry e;
    if (!find_tag(t, gps, tag, e) || e.type != 2 || e.count < 1) return 0;
    return char(t.data[e.value_at]);
}

}  // namespace

GpsInfo read_gps(const std::string& path)
{
    GpsInfo info;
    std::vector<uint8_t> block;
    if (!read_exif_block(path, block)) return info;
    TiffView t{block};
    size_t ifd0, gps;
    if (!open_tiff(block, t, ifd0) || !sub_ifd(t, ifd0, 34853, gps)) return info;
    double lat, lng;
    if (!degrees(t, gps, 2, lat) || !degrees(t, gps, 4, lng)) return info;
    // The stored angles are unsigned, so the reference letter supplies the sign; a missing letter
    // leaves the value positive.
    if (reference(t, gps, 1) == 'S') lat = -lat;
    if (reference(t, gps, 3) == 'W') lng = -lng;
    Entry e;
    double heading = 0;
    // The heading is optional: without a usable fraction it stays 0 and the position still counts.
    if (find_tag(t, gps, 17, e) && e.type == 5) rational(t, e.value_at, heading);
    info.has_gps = true;
    info.latitude = lat;
    info.longitude = lng;
    info.heading = heading;
    return info;
}

std::string read_description(const std::string& path)
{
    std::vector<uint8_t> block;
    if (!read_exif_block(path, block)) return {};
    TiffView t{block};
    size_t ifd0, exif;
    Entry e;
    if (!open_tiff(block, t, ifd0) || !sub_ifd(t, ifd0, 34665, exif) || !find_tag(t, exif, 37510, e)) return {};
    size_t length = type_size(e.type) * e.count;
    if (length < 1 || length > 65534) return {};
    const char* p = reinterpret_cast<const char*>(&block[e.value_at]);
    std::string text(p, length);
    // The first eight bytes name the character code; ASCII and undefined codes carry plain text.
    if (text.size() >= 8 &&
        (text.compare(0, 8, std::string("ASCII\0\0\0", 8)) == 0 || text.compare(0, 8, std::string(8, '\0')) == 0))
        text.erase(0, 8);
    // The text ends at its first zero byte, which removes any zero padding.
    size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}
