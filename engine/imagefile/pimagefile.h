// Private to engine/imagefile: the per-format entry points behind ImageFile.
#pragma once

#include "engine/imagefile/imagefile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct ImageFormatOps {
    bool (*read_line)(ImageFile& f, uint8_t* row);
    bool (*write_line)(ImageFile& f, uint8_t* row);
    // Frees the format state and closes its file; false if a writer's data could not be written.
    bool (*close)(ImageFile& f);
};

// Each opener fills f (size, format, ops, state, file) or returns false having released what it
// took. Readers get the file opened "rb" in f.file where the format reads through stdio.
bool jpeg_open_reader(ImageFile& f, ImageFileOptions* options);
bool tiff_open_reader(ImageFile& f, ImageFileOptions* options);
bool psd_open_reader(ImageFile& f);
bool trw_open_reader(ImageFile& f);

bool jpeg_create_writer(ImageFile& f, const ImageFileOptions* options);
bool tiff_create_writer(ImageFile& f, const ImageFileOptions* options);
bool psd_create_writer(ImageFile& f);
bool trw_create_writer(ImageFile& f);

// Owner of a FILE* opened for a local job; reset() and the destructor close it once.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Closes f.file if open and forgets it (safe to call again).
void close_image_stream(ImageFile& f);

void set_last_image_error(const std::string& text);
// Fills channels, bits_per_pixel and row_bytes from width and color_format.
void set_row_layout(ImageFile& f);
// Size of the open file in bytes, or -1.
int64_t file_size_of(FILE* file);

// Big-endian integers.
inline uint16_t get_be16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t get_be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint64_t get_be64(const uint8_t* p)
{
    return uint64_t(get_be32(p)) << 32 | get_be32(p + 4);
}
inline void put_be16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
}
inline void put_be32(uint8_t* p, uint32_t v)
{
    put_be16(p, uint16_t(v >> 16));
    put_be16(p + 2, uint16_t(v));
}
// Swaps 16-bit words between big-endian and host order, in place.
void swap_be16_words(uint8_t* data, size_t words);
