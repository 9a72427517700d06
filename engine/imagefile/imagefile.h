// Streaming image files: readers picked by leading bytes, writers by extension (JPEG, TIFF,
// BigTIFF, flat PSD/PSB, trw). An ImageFile is owned by its caller from open/create to
// close_image_file; rows go strictly from the top, once each. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The row layout the caller sees: interleaved, no padding; 16-bit words in host order.
enum ColorFormat {
    color_unsupported = 0,
    color_gray8 = 1,   // one byte a pixel
    color_rgb8 = 2,    // bytes R, G, B
    color_rgba8 = 3,   // bytes R, G, B, A
    color_rgb16 = 5,   // words R, G, B
    color_rgba16 = 6,  // words R, G, B, A
};

enum ImageFileKind {
    kind_by_extension = 0,  // writers only
    kind_jpeg = 1,
    kind_tiff = 2,
    kind_bigtiff = 3,
    kind_psd = 4,  // layered-image format, version 1
    kind_psb = 5,  // version 2 (large documents)
    kind_trw = 6,
};

enum ImageFileMode { mode_none = 0, mode_read = 1, mode_write = 2 };

// TIFF compression as the settings name it (unknown: a reader found another one).
enum TiffCompression {
    tiff_compression_unknown = 0,
    tiff_compression_none = 1,
    tiff_compression_lzw = 2,
    tiff_compression_deflate = 3,
    tiff_compression_jpeg = 4,
};

// Encoding settings for writers; a reader given a record fills in what its file tells.
struct ImageFileOptions {
    int xdpi = 72, ydpi = 72;
    TiffCompression tiff_compression = tiff_compression_lzw;
    int deflate_level = 9;
    int jpeg_quality = 85;
    int jpeg_sampling_h = 2, jpeg_sampling_v = 2;  // luma sampling factors
    bool jpeg_optimize = true;
    bool jpeg_progressive = false;
    std::string description;  // at most 256 bytes
    // Reading a sequential JPEG: its entropy data is decoded on a second thread, ahead of the rows
    // asked for (the rows are the same).
    bool jpeg_decode_ahead = false;
};

// JPEG luma sampling factors of a jpegsubsamp value (444, 422, 420, 411); false for others.
bool jpeg_sampling_factors(int subsamp, int& h, int& v);
// Whether a jpegsubsamp value is one of those.
bool jpeg_sampling_known(int subsamp);

struct ImageFormatOps;

struct ImageFile {
    int width = 0, height = 0;
    ColorFormat color_format = color_unsupported;
    int channels = 0;
    int bits_per_pixel = 0;                  // channels * bits per channel
    size_t row_bytes = 0;                    // of a row as delivered to or taken from the caller
    ImageFileKind kind = kind_by_extension;  // a reader: the kind it found
    bool narrow16 = false;                   // writer: 16-bit rows are narrowed to their high bytes (JPEG)
    ImageFileMode mode = mode_none;
    int rows_done = 0;
    int registry_slot = -1;
    std::string path;
    // The file hooks: formats that read or write through `file` and can be closed and reopened by
    // the open-file registry set `reopenable`; the registry swaps `file` behind their back.
    FILE* file = nullptr;
    bool reopenable = false;
    const ImageFormatOps* ops = nullptr;
    void* state = nullptr;  // per format
};

// Opens a reader by the file's first 16 bytes. Null for a missing file, unknown leading bytes or a
// refused layout (the layered-image reader also leaves last_image_error). A JPEG whose colours are
// not gray or RGB (CMYK) opens with color_unsupported and reads no rows.
// libjpeg fatal errors print "libjpeg - <message>" and end the process with exit code 1.
ImageFile* open_image_file(const std::string& path, ImageFileOptions* options = nullptr);
// Reads the next row into row (row_bytes bytes). False past the last row or on a read error.
bool read_image_line(ImageFile* f, void* row);

// Creates (truncates) a writer; kind 0 picks it by the path's extension. Null for an unknown
// extension, a colour format the kind does not take, sizes below 1 or a file that cannot be created.
// options null means the writer defaults (JPEG: 72 dpi, sampling 2x2, quality 85, no optimizing).
ImageFile* create_image_file(const std::string& path, ImageFileKind kind, int width, int height, ColorFormat format,
                             const ImageFileOptions* options = nullptr);
// Writes the next row. 16-bit rows for JPEG are narrowed in place (row is modified).
// False past the last row or when the data could not be written.
bool write_image_line(ImageFile* f, void* row);

// Closes a reader or writer and frees it; a writer's file is complete only after this.
// False when a writer's last data could not be written. Null is ignored.
bool close_image_file(ImageFile* f);

// The last error text (only the layered-image reader sets one); taking it clears it. Empty: none.
std::string last_image_error();

// What a reader found wrong with a file it still read to the end, the missing or broken part
// filled in by the decoder.
enum ImageDamage {
    damage_none = 0,
    damage_corrupt = 1,    // data that is no valid image data
    damage_cut_short = 2,  // the file ends before its image data does
};
// Prints "\nWARNING: damaged image \"<path>\" - data cut short" (or "- corrupt data") and a line
// end, once per path and process, and remembers the damage for last_image_damage. Thread-safe.
void report_image_damage(const std::string& path, ImageDamage damage);
// The damage reported since the last call (the worst of them), then clears it.
ImageDamage last_image_damage();

// The writer kind of a path by its extension (".jpg", ".tif", ".btf", ".psd", ...); 0 if unknown.
ImageFileKind image_kind_of_path(const std::string& path);
// True when the path's extension is one the tools take as input (every writer's but ".bigtiff").
bool is_input_image_path(const std::string& path);
// The line of the tools' help that names those extensions, with its line end.
extern const char image_formats_help[];
// Channels and bits per channel of a colour format; false for color_unsupported and unknown codes.
bool color_format_layout(ColorFormat format, int& channels, int& bits);
