/*
 * Makes the images and documents that tests read back, plus small helpers to write and read whole
 * files through the engine. pattern_row is the common source: write_pattern, the restart JPEG and
 * the tiled TIFF take their rows from it, so a test computes the expected row again instead of
 * keeping sample files. The other files are built with libjpeg, libtiff or plain byte strings,
 * independently of the engine's writers. psd_document returns bytes rather than a file, so a test
 * can damage them before writing.
 */
#include "engine/tests/fixtures.h"

#include "testsupport/testsupport.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// The value is x * 7 + y * 13 + c * 61 with its high bits dropped, so neighbouring columns, rows
// and channels differ and a shifted or swapped sample shows. Pixel 1 of row 2, channel 1 gives 7 +
// 26 + 61 = 94.
std::vector<uint8_t> pattern_row(ColorFormat format, int width, int y)
{
    int channels = 0, bits = 0;
    color_format_layout(format, channels, bits);
    std::vector<uint8_t> row(size_t(width) * channels * bits / 8);
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c) {
            unsigned v = unsigned(x * 7 + y * 13 + c * 61);
            size_t i = size_t(x) * channels + c;
            if (bits == 8) {
                row[i] = uint8_t(v);
            } else {
                // Multiplying by 257 repeats a byte value in both halves, and adding c makes the
                // halves differ for channels above 0, so swapped bytes are noticed: 94 in channel
                // 1 becomes 0x5E5F.
                uint16_t w = uint16_t(v * 257 + c);
                std::memcpy(&row[2 * i], &w, 2);
            }
        }
    }
    return row;
}

bool write_pattern(const std::string& path, int width, int height, ColorFormat format, const ImageFileOptions* options,
                   ImageFileKind kind)
{
    ImageFile* f = create_image_file(path, kind, width, height, format, options);
    if (!f) return false;
    bool ok = true;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row = pattern_row(format, width, y);
        // The write stands left of && so that later rows are still written after a failure; ok
        // stays false once it is false.
        ok = write_image_line(f, row.data()) && ok;
    }
    // Closing comes first in the expression so that the file is closed even when a row failed, and
    // a failed close counts as a failure too.
    return close_image_file(f) && ok;
}

ImageInfo image_info(const std::string& path)
{
    ImageInfo i;
    ImageFile* f = open_image_file(path);
    if (!f) return i;
    i.width = f->width;
    i.height = f->height;
    i.format = f->color_format;
    close_image_file(f);
    return i;
}

// All rows or none: a caller that checks the row count cannot mistake a partly read image for a
// whole one. The options go to open_image_file, which can fill them with what the file says.
std::vector<std::vector<uint8_t>> read_all_rows(const std::string& path, ImageFileOptions* options)
{
    std::vector<std::vector<uint8_t>> rows;
    ImageFile* f = open_image_file(path, options);
    if (!f) return rows;
    for (int y = 0; y < f->height; ++y) {
        std::vector<uint8_t> row(f->row_bytes);
        if (!read_image_line(f, row.data())) {
            rows.clear();
            break;
        }
        rows.push_back(row);
    }
    close_image_file(f);
    return rows;
}

namespace {

// A JPEG through libjpeg itself (quality 100 unless restarts are asked for: the library's defaults
// then), rows from row(y).
template <class Row>
void write_libjpeg(const std::string& path, int width, int height, int components, J_COLOR_SPACE space,
                   unsigned restart_interval, Row row)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = space;
    // Needs in_color_space to be set, and resets the restart interval and the quality, so both are
    // chosen after it.
    jpeg_set_defaults(&c);
    if (restart_interval)
        c.restart_interval = restart_interval;
    else
        jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);  // CMYK gets the Adobe marker
    for (int y = 0; y < height; ++y) {
        // The vector must outlive the write call, since r only points into it.
        std::vector<uint8_t> bytes = row(y);
        JSAMPROW r = bytes.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Flushes the last data to f, so it has to run before fclose; libjpeg also demands that all
    // height rows were written by then.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

}  // namespace

void write_cmyk_jpeg(const std::string& path, int width, int height, const uint8_t cmyk[4])
{
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) std::memcpy(&row[size_t(x) * 4], cmyk, 4);
    // Interval 0 selects quality 100, which keeps the flat colour close to the given bytes.
    write_libjpeg(path, width, height, 4, JCS_CMYK, 0, [&](int) { return row; });
}

void write_restart_jpeg(const std::string& path, int width, int height, unsigned interval)
{
    // An interval of 0 would give a file without restart markers, at quality 100.
    write_libjpeg(path, width, height, 3, JCS_RGB, interval, [&](int y) { return pattern_row(color_rgb8, width, y); });
}

void write_tiled_tiff(const std::string& path, int width, int height, int tile, ColorFormat format)
{
    int channels = 0, bits = 0;
    color_format_layout(format, channels, bits);
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(tile));
    TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(tile));
    // Bytes per pixel, all channels together: 6 for 16-bit RGB.
    const size_t bpp = size_t(channels * bits / 8);
    std::vector<uint8_t> buf(size_t(tile) * tile * bpp);
    for (int ty = 0; ty < height; ty += tile) {
        for (int tx = 0; tx < width; tx += tile) {
            // The buffer is reused, so without this the padding of an edge tile would hold pixels
            // of the tile before it.
            std::fill(buf.begin(), buf.end(), 0);
            for (int y = ty; y < std::min(height, ty + tile); ++y) {
                std::vector<uint8_t> row = pattern_row(format, width, y);
                // Cuts the copy at the right edge: with width 70 and tile 32, the tile at tx = 64
                // takes 6 pixels.
                size_t n = size_t(std::min(tile, width - tx)) * bpp;
                std::memcpy(&buf[size_t(y - ty) * tile * bpp], &row[size_t(tx) * bpp], n);
            }
            // libtiff wants the pixel position of the tile here, not its index.
            TIFFWriteTile(t, buf.data(), uint32_t(tx), uint32_t(ty), 0, 0);
        }
    }
    TIFFClose(t);
}

void write_odd_tiff(const std::string& path, int photometric, int bits, int samples, int planar)
{
    const int width = 4, height = 2;
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return;
    if (!t) return;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(planar));
    if (photometric == PHOTOMETRIC_PALETTE) {
        // libtiff reads 1 << bits entries from each of the three arrays, using the BITSPERSAMPLE
        // set above, so that tag must come first.
        std::vector<uint16_t> map(size_t(1) << bits, 0);
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // Sized for interleaved samples with bits rounded up to whole bytes; for separate planes this
    // is more than one scanline needs.
    std::vector<uint8_t> row(size_t(width) * samples * ((bits + 7) / 8), 0x40);
    int planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    for (int p = 0; p < planes; ++p)
        for (int y = 0; y < height; ++y) TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(p));
    TIFFClose(t);
}

namespace {

// Appends the low bytes of v, most significant first: be(s, 6, 4) adds 00 00 00 06.
void be(std::string& s, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<uint8_t> packbits(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out;
    bool constant = !row.empty() && std::all_of(row.begin(), row.end(), [&](uint8_t b) { return b == row[0]; });
    // A repeat run covers at most 128 bytes, so longer constant rows go out as literals. A row of
    // 8 gets the header 249; a row of 1 gets 256, stored as 0, which is a literal run of one byte
    // and decodes the same.
    if (constant && row.size() <= 128) {
        out.push_back(uint8_t(257 - row.size()));
        out.push_back(row[0]);
        return out;
    }
    for (size_t i = 0; i < row.size(); i += 128) {
        size_t n = std::min<size_t>(128, row.size() - i);
        // A literal header is the length minus one: 300 bytes become runs of 128, 128 and 44 with
        // headers 127, 127 and 43.
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), row.begin() + long(i), row.begin() + long(i + n));
    }
    return out;
}

std::string psd_document(int version, int channels, int depth, int mode, int width, int height,
                         const std::vector<uint8_t>& planes, int compression, int layers)
{
    // Version 2 (PSB) widens the section lengths to 8 bytes.
    const int wide = version == 2 ? 8 : 4;
    std::string s = "8BPS";
    be(s, uint64_t(version), 2);
    s += std::string(6, '\0');
    be(s, uint64_t(channels), 2);
    be(s, uint64_t(height), 4);
    be(s, uint64_t(width), 4);
    be(s, uint64_t(depth), 2);
    be(s, uint64_t(mode), 2);
    be(s, 0, 4);                                   // colour mode data
    // The explicit length keeps the two zero bytes, which a plain literal would lose.
    be(s, 6, 4), s += std::string("8BIM\0\0", 6);  // one skipped resource block
    if (layers > 0) {
        // Counts the inner length field, the 2-byte layer count and 2 filler bytes: 8 in a PSD, 12
        // in a PSB.
        be(s, uint64_t(wide + 2 + 2), wide);  // layer and mask information
        be(s, 2 + 2, wide), be(s, uint64_t(layers), 2), be(s, 0, 2);
    } else {
        be(s, 0, wide);
    }
    be(s, uint64_t(compression), 2);
    const size_t plane_row = (size_t(depth) * width + 7) / 8;
    if (compression == 0) {
        // The size of planes is not checked, so a test can declare a huge image and pass no data.
        s.append(reinterpret_cast<const char*>(planes.data()), planes.size());
        return s;
    }
    // The table of row lengths precedes all packed data, so every row is packed before anything is
    // appended.
    std::vector<std::vector<uint8_t>> packed;
    for (int c = 0; c < channels; ++c)
        for (int y = 0; y < height; ++y) {
            auto begin = planes.begin() + long((size_t(c) * height + y) * plane_row);
            packed.push_back(packbits(std::vector<uint8_t>(begin, begin + long(plane_row))));
        }
    for (const auto& p : packed) be(s, p.size(), version == 2 ? 4 : 2);
    for (const auto& p : packed) s.append(reinterpret_cast<const char*>(p.data()), p.size());
    return s;
}

const char* vector_setting_name(unsigned off)
{
    if (off == 0) return "every vector target";
    // Compared as a whole value before the AVX-512 bit is looked at, so that the setting for
    // everything keeps its own name.
    if (off == vector_all) return "plain";
    if (off & vector_avx512) return "without AVX-512";
    return "without the AVX-512 extensions";
}
