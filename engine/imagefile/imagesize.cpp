/*
 * Finds width and height by walking headers with a small endian-aware Reader. TIFF and JPEG are
 * recognised from the first bytes and parsed here; anything else goes through open_image_file,
 * whose ImageFile is closed as soon as its size is copied. The byte order in Reader must be set
 * before value() is used on multi-byte fields, and a failure at any stage ends with both outputs
 * at 0.
 */
#include "engine/imagefile/imagesize.h"

#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/pimagefile.h"

#include <cstdio>
#include <cstring>

namespace {

struct Reader {
    FILE* f;
    bool little = false;
    bool get(uint8_t* b, size_t n) { return std::fread(b, 1, n, f) == n; }
    uint64_t value(const uint8_t* b, int n) const
    {
        uint64_t v = 0;
        // b[0] is the lowest byte in little-endian data and the highest otherwise: 2A 00 and 00 2A
        // both give 42.
        for (int i = 0; i < n; ++i) v |= uint64_t(little ? b[i] : b[n - 1 - i]) << (8 * i);
        return v;
    }
};

// ImageWidth (256) and ImageLength (257) of the first directory, SHORT, LONG or LONG8.
bool tiff_size(Reader& r, const uint8_t* head, int& width, int& height)
{
    r.little = head[0] == 'I';
    const bool big = r.value(head + 2, 2) == 43;
    uint8_t b[16];
    uint64_t ifd = big ? (std::fseek(r.f, 8, SEEK_SET) == 0 && r.get(b, 8) ? r.value(b, 8) : 0) : r.value(head + 4, 4);
    if (ifd == 0 || fseeko(r.f, off_t(ifd), SEEK_SET) != 0 || !r.get(b, big ? 8 : 2)) return false;
    const uint64_t count = r.value(b, big ? 8 : 2);
    const size_t entry = big ? 20 : 12;
    uint64_t w = 0, h = 0;
    // The entry cap bounds the loop when a damaged file claims a huge count; it also stops once
    // both sizes are known.
    for (uint64_t i = 0; i < count && i < 4096 && (w == 0 || h == 0); ++i) {
        uint8_t e[20];
        if (!r.get(e, entry)) return false;
        const uint64_t tag = r.value(e, 2), type = r.value(e + 2, 2);
        const uint8_t* v = e + (big ? 12 : 8);
        // Short values sit at the start of the value field, so a big-endian SHORT is read from its
        // first 2 bytes, not its last. Other types give 0, which counts as not found.
        uint64_t value = type == 3 ? r.value(v, 2) : type == 4 ? r.value(v, 4) : type == 16 ? r.value(v, 8) : 0;
        if (tag == 256) w = value;
        if (tag == 257) h = value;
    }
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool is_sof(int m)
{
    // C4, C8 and CC lie in the range but are not frame headers.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// The size in the first frame header (SOFn) before the first scan.
bool jpeg_size(Reader& r, int& width, int& height)
{
    r.little = false;
    if (std::fseek(r.f, 2, SEEK_SET) != 0) return false;
    for (;;) {
        int c = std::fgetc(r.f);
        while (c != EOF && c != 0xFF) c = std::fgetc(r.f);
        while (c == 0xFF) c = std::fgetc(r.f);
        if (c == EOF || c == 0xD9 || c == 0xDA) return false;
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD8)) continue;  // markers without a segment
        uint8_t b[7];
        if (!r.get(b, 2)) return false;
        const long length = long(r.value(b, 2));
        if (length < 2) return false;
        if (is_sof(c)) {
            // The length counts its own 2 bytes, so 8 covers them, the precision byte, height,
            // width and the component count.
            if (length < 8 || !r.get(b, 5)) return false;
            height = int(r.value(b + 1, 2));
            width = int(r.value(b + 3, 2));
            return width > 0 && height > 0;
        }
        if (std::fseek(r.f, length - 2, SEEK_CUR) != 0) return false;
    }
}

}  // namespace

bool read_image_size(const std::string& path, int& width, int& height)
{
    width = height = 0;
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    uint8_t head[16] = {};
    size_t n = std::fread(head, 1, sizeof head, f.get());
    Reader r{f.get()};
    bool tiff = n >= 8 && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'));
    if (tiff) {
        r.little = head[0] == 'I';
        uint64_t magic = r.value(head + 2, 2);
        tiff = magic == 42 || magic == 43;
    }
    bool ok = false, decided = true;
    if (tiff)
        ok = tiff_size(r, head, width, height);
    else if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        ok = jpeg_size(r, width, height);
    else
        decided = false;
    // Closed before open_image_file opens the path again.
    f.reset();
    if (!decided) {
        // Layered and raw files: their readers only parse the header when opened.
        if (ImageFile* image = open_image_file(path)) {
            width = image->width;
            height = image->height;
            ok = true;
            close_image_file(image);
        }
    }
    if (!ok) width = height = 0;
    return ok;
}
