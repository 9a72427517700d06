// Private to engine/imagefile: libtiff glue shared by the TIFF reader, writer and tiled loader.
#pragma once

#include "engine/imagefile/imagefile.h"

#include <cstdint>
#include <memory>
#include <string>

#include <tiffio.h>

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
// Owner of an open TIFF; reset() and the destructor close it once.
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// TIFFOpen with libtiff's messages silenced and a cap on any single allocation the library makes.
TiffPtr tiff_open(const std::string& path, const char* mode);
// How the readers open a file: read, no strip chopping, and not mapped into memory, where every
// page read of a file of gigabytes would stay counted as the process's own memory.
constexpr const char* tiff_read_mode = "rum";

// The tags a reader needs, with their defaults; signed samples count as unsigned.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, sample_format = 1, photometric = 0, compression = 1, planar = 1;
    bool tiled = false;
    uint32_t tile_width = 0, tile_height = 0;
};

// Reads the layout; false when the size is not positive or too large for a row buffer.
bool tiff_read_layout(TIFF* tif, TiffLayout& layout);
// The colour format a layout is streamed in; color_unsupported for layouts the readers refuse.
ColorFormat tiff_color_format(const TiffLayout& layout);
// Hands the "spheon" description, the resolution and the compression to options.
void tiff_fill_options(TIFF* tif, const TiffLayout& layout, ImageFileOptions& options);

// Bytes of a decoded row or tile above which a file is refused rather than buffered.
#ifdef ENGINE_FUZZ_BUILD
constexpr int64_t tiff_max_buffer = int64_t(256) << 20;
#else
constexpr int64_t tiff_max_buffer = int64_t(1) << 30;
#endif
