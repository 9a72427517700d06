// Flat layered-image reader (PSD version 1, PSB version 2): the merged image only, raw or PackBits.
#include "engine/imagefile/pimagefile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The largest side the format allows (PSB; PSD stops at 30000). Rows are buffered whole, so a
// header's size must be bounded before anything is allocated for it.
const uint32_t max_side = 300000;

// open_psd fills this once; afterwards only packed and planes change, as scratch buffers that each
// row overwrites.
struct PsdReader {
    int version = 1;
    int depth = 8;
    int used = 1;         // channels delivered: 1, 3 or 4
    int compression = 0;  // 0 raw, 1 PackBits
    int64_t data_start = 0;
    size_t plane_row = 0;          // bytes of one channel row
    std::vector<int64_t> offsets;  // PackBits: start of row (channel c, row y) at c * height + y, plus an end
    std::vector<uint8_t> packed;
    std::vector<uint8_t> planes;  // used * plane_row
};

bool read_exact(FILE* f, void* data, size_t n)
{
    return std::fread(data, 1, n, f) == n;
}

// Reads a big-endian integer of 2, 4 or 8 bytes.
bool read_be(FILE* f, int bytes, uint64_t& value)
{
    uint8_t b[8];
    if (!read_exact(f, b, size_t(bytes))) return false;
    // Any width other than 2 or 4 is read as 8 bytes, the size of b.
    value = bytes == 2 ? get_be16(b) : bytes == 4 ? get_be32(b) : get_be64(b);
    return true;
}

// Skips a section given by its length field; false when it runs past the end of the file.
bool skip_section(FILE* f, int length_bytes, int64_t file_size, int64_t* end = nullptr)
{
    uint64_t length = 0;
    if (!read_be(f, length_bytes, length)) return false;
    int64_t here = int64_t(ftello(f));
    // Compared unsigned and before any cast: a huge 8-byte length would turn negative as int64_t
    // and seek backwards.
    if (length > uint64_t(file_size - here)) return false;
    if (end) *end = here + int64_t(length);
    return fseeko(f, off_t(here + int64_t(length)), SEEK_SET) == 0;
}

// Layer and mask information: refuses documents with layers.
bool check_flat(FILE* f, int version, int64_t file_size)
{
    // Version 2 widens both the section length and the layer info length to 8 bytes.
    const int wide = version == 2 ? 8 : 4;
    int64_t section_end = 0;
    uint64_t length = 0;
    if (!read_be(f, wide, length)) return false;
    int64_t here = int64_t(ftello(f));
    if (length > uint64_t(file_size - here)) return false;
    section_end = here + int64_t(length);
    if (length != 0) {
        uint64_t info = 0, count = 0;
        if (!read_be(f, wide, info)) return false;
        if (info != 0) {
            if (!read_be(f, 2, count)) return false;
            // The count is signed and a negative one also means layers: 0xFFFF reads as -1, its
            // absolute value is 1, and the document is refused.
            if (std::abs(int(int16_t(uint16_t(count)))) >= 1) {
                set_last_image_error("only flatten psd/psb files are supported");
                return false;
            }
        }
    }
    // Jumps to the section's end however much of it was read, because open_psd reads the
    // compression word next.
    return fseeko(f, off_t(section_end), SEEK_SET) == 0;
}

// Chooses the row format and sets used, the number of leading channels that read_line delivers.
// Single-channel modes are accepted at 8 bits only; used is left alone when the result is
// color_unsupported.
ColorFormat format_of(int mode, int depth, int channels, int& used)
{
    if ((mode == 1 || mode == 8 || mode == 10 || mode == 15) && depth == 8) {
        used = 1;
        return color_gray8;
    }
    if ((mode == 3 || mode == 11) && channels >= 3 && (depth == 8 || depth == 16)) {
        // Only a count of exactly four delivers the fourth channel; with five or more, the first
        // three are used and the rest ignored.
        used = channels == 4 ? 4 : 3;
        if (depth == 8) return used == 4 ? color_rgba8 : color_rgb8;
        return used == 4 ? color_rgba16 : color_rgb16;
    }
    return color_unsupported;
}

// Reads the PackBits row-length table; keeps row offsets for the channels that are delivered.
bool read_packbits_table(FILE* f, PsdReader& r, int channels, int height, int64_t file_size)
{
    const int wide = r.version == 2 ? 4 : 2;
    // The table lists every channel in the file, delivered or not, and the row data starts after
    // all of it. Version 1 with 3 channels and height 2 has 6 entries of 2 bytes, so data begins
    // 12 bytes on.
    const int64_t entries = int64_t(channels) * height;
    // Checked before the loop, so a table that cannot fit in the file is refused without
    // allocating offsets for it.
    if (entries * wide > file_size - int64_t(ftello(f))) return false;
    const int64_t kept = int64_t(r.used) * height;
    r.offsets.assign(size_t(kept + 1), 0);
    const int64_t table_end = int64_t(ftello(f)) + entries * wide;
    int64_t offset = table_end;
    // Stands in for the first count if that one is implausible, as if the row were stored
    // unpacked.
    uint64_t previous = r.plane_row;
    std::vector<uint8_t> chunk(size_t(4096) * wide);
    for (int64_t i = 0; i < entries;) {
        size_t n = size_t(std::min<int64_t>(4096, entries - i));
        if (!read_exact(f, chunk.data(), n * size_t(wide))) return false;
        for (size_t k = 0; k < n; ++k, ++i) {
            uint64_t count = wide == 4 ? get_be32(&chunk[k * 4]) : get_be16(&chunk[k * 2]);
            // A count above twice the raw row size is replaced by the last accepted one. With
            // plane_row 100, a 250 after a 90 is taken as 90, and all later offsets build on that.
            // The cap also guarantees that a row fits in packed.
            if (count > 2 * uint64_t(r.plane_row)) count = previous;
            previous = count;
            if (i < kept) r.offsets[size_t(i)] = offset;
            offset += int64_t(count);
            // The extra end offset lets read_plane_row get the last row's size by the same
            // subtraction as the others.
            if (i + 1 == kept) r.offsets[size_t(kept)] = offset;
        }
        if (i >= kept) break;  // the rest of the table is not needed
    }
    r.data_start = table_end;
    r.packed.resize(2 * r.plane_row + 1);
    return true;
}

// Decodes one PackBits row. A code c below 128 copies the next c + 1 bytes, one above 128 repeats
// the next byte 257 - c times, and 128 does nothing. The input 254, 7, 1, 5, 6 gives 7, 7, 7, 5,
// 6. Every run is cut to what is left of the output, and a literal run also to what is left of the
// input, so damaged data cannot run past either buffer.
void unpack_bits(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size)
{
    size_t i = 0, o = 0;
    while (i < in_size && o < out_size) {
        uint8_t c = in[i++];
        if (c == 128) continue;
        if (c < 128) {
            size_t n = std::min<size_t>({size_t(c) + 1, in_size - i, out_size - o});
            std::memcpy(out + o, in + i, n);
            i += n, o += n;
        } else if (i < in_size) {
            size_t n = std::min<size_t>(257 - c, out_size - o);
            std::memset(out + o, in[i++], n);
            o += n;
        }
    }
    std::memset(out + o, 0, out_size - o);  // a short row is completed with zeros
}

// Reads the row numbered f.rows_done of one channel. Channels are stored as whole planes one after
// another, so each call seeks: with height 100 and plane_row 50, row 3 of channel 1 lies (100 + 3)
// * 50 = 5150 bytes after data_start.
bool read_plane_row(ImageFile& f, PsdReader& r, int channel, uint8_t* out)
{
    const int y = f.rows_done;
    if (r.compression == 0) {
        int64_t at = r.data_start + (int64_t(channel) * f.height + y) * int64_t(r.plane_row);
        return fseeko(f.file, off_t(at), SEEK_SET) == 0 && read_exact(f.file, out, r.plane_row);
    }
    size_t index = size_t(channel) * size_t(f.height) + size_t(y);
    int64_t size = r.offsets[index + 1] - r.offsets[index];
    if (fseeko(f.file, off_t(r.offsets[index]), SEEK_SET) != 0) return false;
    // A short read is no failure here: unpack_bits gets the bytes that arrived and zero-fills the
    // rest. A raw row cut short does fail.
    size_t got = std::fread(r.packed.data(), 1, size_t(size), f.file);
    unpack_bits(r.packed.data(), got, out, r.plane_row);
    return true;
}

bool read_line(ImageFile& f, uint8_t* row)
{
    PsdReader& r = *static_cast<PsdReader*>(f.state);
    // A single channel needs no interleaving and is read straight into the caller's row; planes is
    // empty then.
    uint8_t* planes = r.used == 1 ? row : r.planes.data();
    for (int c = 0; c < r.used; ++c)
        if (!read_plane_row(f, r, c, planes + size_t(c) * r.plane_row)) return false;
    const size_t w = size_t(f.width), n = size_t(r.used);
    if (r.depth == 8) {
        if (n == 1) return true;
        // Turns plane rows into pixels: with three channels, sample x = 2 of channel 1 lands at
        // index 2 * 3 + 1 = 7.
        for (size_t c = 0; c < n; ++c)
            for (size_t x = 0; x < w; ++x) row[x * n + c] = planes[c * r.plane_row + x];
    } else {
        for (size_t c = 0; c < n; ++c) {
            for (size_t x = 0; x < w; ++x) {
                // File words are big-endian and rows are delivered in host order; memcpy avoids
                // assuming that row is aligned for uint16_t.
                uint16_t v = get_be16(planes + c * r.plane_row + 2 * x);
                std::memcpy(row + 2 * (x * n + c), &v, 2);
            }
        }
    }
    return true;
}

bool close_reader(ImageFile& f)
{
    delete static_cast<PsdReader*>(f.state);
    f.state = nullptr;
    close_image_stream(f);
    return true;
}

const ImageFormatOps psd_reader_ops = {read_line, nullptr, close_reader};

// Walks the file strictly in order: header, two skipped sections, layer section, compression word,
// then the row table or raw data. Each step leaves the stream where the next one starts, so the
// calls cannot be reordered.
bool open_psd(ImageFile& f, PsdReader& r)
{
    const int64_t file_size = file_size_of(f.file);
    uint8_t h[26];
    if (file_size < 26 || !read_exact(f.file, h, sizeof h) || std::memcmp(h, "8BPS", 4) != 0) return false;
    r.version = get_be16(h + 4);
    int channels = get_be16(h + 12);
    uint32_t height = get_be32(h + 14), width = get_be32(h + 18);
    r.depth = get_be16(h + 22);
    int mode = get_be16(h + 24);
    if ((r.version != 1 && r.version != 2) || channels < 1 || channels > 64 || height == 0 || width == 0 ||
        height > max_side || width > max_side || r.depth > 32)
        return false;
    if (!skip_section(f.file, 4, file_size) || !skip_section(f.file, 4, file_size)) return false;
    if (!check_flat(f.file, r.version, file_size)) return false;
    f.color_format = format_of(mode, r.depth, channels, r.used);
    if (f.color_format == color_unsupported) return false;
    uint64_t compression = 0;
    if (!read_be(f.file, 2, compression) || compression > 1) return false;
    r.compression = int(compression);
    f.width = int(width);
    f.height = int(height);
    // Rounds up to whole bytes; for the accepted depths it is exact, so 5 pixels at 16 bits take
    // 10 bytes.
    r.plane_row = (size_t(r.depth) * width + 7) / 8;
    if (r.compression == 1) {
        if (!read_packbits_table(f.file, r, channels, f.height, file_size)) return false;
    } else {
        r.data_start = int64_t(ftello(f.file));
        // Refuses a raw file too short for the delivered planes before any row is read; planes
        // beyond used may be missing.
        if (int64_t(r.used) * f.height > (file_size - r.data_start) / int64_t(r.plane_row)) return false;
    }
    f.kind = r.version == 2 ? kind_psb : kind_psd;
    set_row_layout(f);
    if (r.used > 1) r.planes.resize(size_t(r.used) * r.plane_row);
    return true;
}

}  // namespace

bool psd_open_reader(ImageFile& f)
{
    PsdReader* r = new PsdReader;
    f.state = r;
    if (!open_psd(f, *r)) {
        // Frees only the reader state; f.file was opened by the caller and is not closed here.
        delete r;
        f.state = nullptr;
        return false;
    }
    f.ops = &psd_reader_ops;
    return true;
}
