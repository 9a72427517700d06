// TIFF/BigTIFF writer: one TIFFWriteScanline per row.
#include "engine/imagefile/pimagefile.h"
#include "engine/imagefile/tiffcommon.h"

#include <cstring>

namespace {

// The row index is rows_done, so the counter must still name the row being written when this is
// called.
bool write_line(ImageFile& f, uint8_t* row)
{
    return TIFFWriteScanline(static_cast<TIFF*>(f.state), row, uint32_t(f.rows_done), 0) >= 0;
}

// Flushes explicitly because TIFFClose returns nothing and could not report a failed write. The
// result is also false when fewer than height rows were written, but the TIFF is closed in either
// case.
bool close_writer(ImageFile& f)
{
    TIFF* tif = static_cast<TIFF*>(f.state);
    bool ok = TIFFFlush(tif) == 1 && f.rows_done >= f.height;
    TIFFClose(tif);
    f.state = nullptr;
    return ok;
}

const ImageFormatOps tiff_writer_ops = {nullptr, write_line, close_writer};

struct TiffSettings {
    int compression = 2, deflate_level = 9, jpeg_quality = 85, xdpi = 72, ydpi = 72;
    std::string description;
};

// Starts from the defaults and takes over only usable options: a compression outside 1 to 4 stays
// at 2, and a deflate level or JPEG quality of zero counts as unset.
TiffSettings settings_of(const ImageFileOptions* o)
{
    TiffSettings s;
    if (!o) return s;
    if (o->tiff_compression >= 1 && o->tiff_compression <= 4) s.compression = o->tiff_compression;
    if (o->deflate_level) s.deflate_level = o->deflate_level;
    if (o->jpeg_quality) s.jpeg_quality = o->jpeg_quality;
    // The two resolutions stand or fall together: 300 by 0 becomes 72 by 72, not 300 by 72.
    bool dpi_ok = o->xdpi >= 1 && o->xdpi <= 10000 && o->ydpi >= 1 && o->ydpi <= 10000;
    s.xdpi = dpi_ok ? o->xdpi : 72;
    s.ydpi = dpi_ok ? o->ydpi : 72;
    // A description shorter than the prefix simply compares unequal. An accepted one is cut to 256
    // bytes.
    if (o->description.compare(0, 6, "spheon") == 0) s.description = o->description.substr(0, 256);
    return s;
}

// The order matters: libtiff knows the deflate and JPEG quality tags only once that compression is
// set, and the default strip size is computed from the width, bits, samples and planar tags set
// before it.
void set_tags(TIFF* tif, const ImageFile& f, const TiffSettings& s)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(f.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(f.height));
    switch (s.compression) {
        case 1: TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE); break;
        case 2: TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW); break;
        case 3:
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
            // Another level leaves the codec at its own default.
            if (s.deflate_level >= 1 && s.deflate_level <= 9) TIFFSetField(tif, TIFFTAG_ZIPQUALITY, s.deflate_level);
            break;
        case 4:
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, s.jpeg_quality);
            break;
    }
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(s.xdpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(s.ydpi));
    // Bits per sample: 48 bits per pixel over 3 channels gives 16.
    int bits = f.bits_per_pixel / f.channels;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(f.channels));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    uint32_t rows = TIFFDefaultStripSize(tif, 0);
    // JPEG strips must hold whole blocks of 8 rows. This moves to the next multiple of 8, so 21
    // becomes 24 and 16 also becomes 24.
    if (s.compression == 4) rows = rows - rows % 8 + 8;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    if (!s.description.empty()) TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, s.description.c_str());
}

}  // namespace

// The smart pointer owns the TIFF while the tags are set; release() then hands it to f.state.
bool tiff_create_writer(ImageFile& f, const ImageFileOptions* options)
{
    TiffPtr tif = tiff_open(f.path, f.kind == kind_bigtiff ? "wu8" : "wu");
    if (!tif) return false;
    set_tags(tif.get(), f, settings_of(options));
    f.state = tif.release();  // closed by close_writer
    f.ops = &tiff_writer_ops;
    return true;
}
