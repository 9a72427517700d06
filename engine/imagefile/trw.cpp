// The raw format trw: "TRW" 01, width, height, bits per channel, channels (big-endian 32-bit),
// then the rows top to bottom, interleaved, 16-bit samples big-endian.
#include "engine/imagefile/pimagefile.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Four signature bytes plus four 32-bit fields: 4 + 4 * 4 = 20.
const size_t header_size = 20;

// Reads the next row from the current file position, so rows can only be taken in order. 16-bit
// samples are swapped in place, two bytes per word.
bool read_line(ImageFile& f, uint8_t* row)
{
    if (std::fread(row, 1, f.row_bytes, f.file) != f.row_bytes) return false;
    if (f.bits_per_pixel / f.channels == 16) swap_be16_words(row, f.row_bytes / 2);
    return true;
}

// 8-bit rows are written directly. 16-bit rows are first converted into the buffer in f.state,
// which leaves the caller's row unchanged.
bool write_line(ImageFile& f, uint8_t* row)
{
    if (f.bits_per_pixel / f.channels == 8) return std::fwrite(row, 1, f.row_bytes, f.file) == f.row_bytes;
    std::vector<uint8_t>& big = *static_cast<std::vector<uint8_t>*>(f.state);
    for (size_t i = 0; i < f.row_bytes / 2; ++i) {
        uint16_t v;
        // memcpy because a byte pointer does not promise the alignment of a uint16_t.
        std::memcpy(&v, row + 2 * i, 2);
        put_be16(&big[2 * i], v);
    }
    return std::fwrite(big.data(), 1, f.row_bytes, f.file) == f.row_bytes;
}

// Serves reader and writer. A written file counts as good only if the flush and the close succeed
// and all rows were written; the buffer and the file are given up even on failure.
bool close_file(ImageFile& f)
{
    delete static_cast<std::vector<uint8_t>*>(f.state);
    f.state = nullptr;
    bool ok = true;
    if (f.mode == mode_write) ok = f.file && std::fflush(f.file) == 0 && f.rows_done >= f.height;
    if (f.file && std::fclose(f.file) != 0) ok = false;
    f.file = nullptr;
    return ok;
}

const ImageFormatOps trw_ops = {read_line, write_line, close_file};

}  // namespace

bool trw_open_reader(ImageFile& f)
{
    uint8_t h[header_size];
    int64_t file_size = file_size_of(f.file);
    if (std::fread(h, 1, header_size, f.file) != header_size || std::memcmp(h, "TRW\x01", 4) != 0) return false;
    uint32_t width = get_be32(h + 4), height = get_be32(h + 8), bits = get_be32(h + 12), channels = get_be32(h + 16);
    // The sizes are stored as int, hence the upper limit. A zero width would also make the row
    // size zero, which is a divisor below.
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return false;
    if (bits == 8 && channels == 3)
        f.color_format = color_rgb8;
    else if (bits == 8 && channels == 4)
        f.color_format = color_rgba8;
    else if (bits == 16 && channels == 3)
        f.color_format = color_rgb16;
    else if (bits == 16 && channels == 4)
        f.color_format = color_rgba16;
    else
        return false;
    f.width = int(width);
    f.height = int(height);
    f.kind = kind_trw;
    // Needs the width and colour format set above, and gives the row_bytes used by the length
    // check. That check divides instead of multiplying, so large sizes cannot overflow: 320 bytes
    // with 30-byte rows leave room for (320 - 20) / 30 = 10 rows.
    set_row_layout(f);
    // Every row must be in the file: a truncated file is refused before any row is read.
    if (int64_t(height) > (file_size - int64_t(header_size)) / int64_t(f.row_bytes)) return false;
    f.ops = &trw_ops;
    return true;
}

bool trw_create_writer(ImageFile& f)
{
    uint8_t h[header_size];
    std::memcpy(h, "TRW\x01", 4);
    put_be32(h + 4, uint32_t(f.width));
    put_be32(h + 8, uint32_t(f.height));
    put_be32(h + 12, uint32_t(f.bits_per_pixel / f.channels));
    put_be32(h + 16, uint32_t(f.channels));
    if (std::fwrite(h, 1, header_size, f.file) != header_size) return false;
    // Only 16-bit output needs the conversion buffer; close_file deletes it.
    if (f.bits_per_pixel / f.channels == 16) f.state = new std::vector<uint8_t>(f.row_bytes);
    f.ops = &trw_ops;
    return true;
}
