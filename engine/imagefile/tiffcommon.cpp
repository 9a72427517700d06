/*
 * Opens TIFF files through libtiff and translates their tags into the project's own terms.
 * tiff_open gives the handle and tiff_read_layout checks sizes and fills a TiffLayout. That layout
 * then drives tiff_color_format, which decides whether the pixels can be read, and
 * tiff_fill_options, which carries description, resolution and compression over. Callers need a
 * successful tiff_read_layout before using the other two.
 */
#include "engine/imagefile/tiffcommon.h"

#include <climits>
#include <cstring>

TiffPtr tiff_open(const std::string& path, const char* mode)
{
    // These handlers are global to the process, so libtiff prints nothing from here on; failures
    // show only in return values.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    // Caps any single allocation libtiff makes for this file, so sizes in a damaged header cannot
    // demand huge buffers.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(tiff_max_buffer));
    TiffPtr tif(TIFFOpenExt(path.c_str(), mode, opts));
    // The options can go at once, as libtiff copies what it needs while opening; tif is null if
    // that failed.
    TIFFOpenOptionsFree(opts);
    return tif;
}

bool tiff_read_layout(TIFF* tif, TiffLayout& l)
{
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
        return false;
    // Both must fit a signed int as well as be non-zero.
    if (l.width == 0 || l.height == 0 || l.width > INT_MAX || l.height > INT_MAX) return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sample_format);
    // Signed samples are treated as unsigned from here on, so tiff_color_format accepts them.
    if (l.sample_format == SAMPLEFORMAT_INT) l.sample_format = SAMPLEFORMAT_UINT;
    // This tag has no default; 0xFFFF matches no case in tiff_color_format, so such a file ends as
    // unsupported.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) l.photometric = 0xFFFF;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    l.tiled = TIFFIsTiled(tif) != 0;
    if (l.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.tile_width);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.tile_height);
        if (l.tile_width == 0 || l.tile_height == 0) return false;
        if (int64_t(l.tile_width) * l.tile_height * l.samples * ((l.bits + 7) / 8) > tiff_max_buffer) return false;
    }
    // Bounds one full row, with samples rounded up to whole bytes: 12 bits count as 2. The 64-bit
    // product cannot overflow, since width fits 31 bits and the other factors 16 and 14.
    return int64_t(l.width) * l.samples * ((l.bits + 7) / 8) <= tiff_max_buffer;
}

ColorFormat tiff_color_format(const TiffLayout& l)
{
    // Separate planes are not read (rows would come plane by plane).
    if (l.planar != PLANARCONFIG_CONTIG || l.sample_format != SAMPLEFORMAT_UINT) return color_unsupported;
    if ((l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK) && l.bits == 8 &&
        l.samples == 1)
        return color_gray8;
    if (l.photometric == PHOTOMETRIC_RGB && (l.samples == 3 || l.samples == 4)) {
        if (l.bits == 8) return l.samples == 3 ? color_rgb8 : color_rgba8;
        if (l.bits == 16) return l.samples == 3 ? color_rgb16 : color_rgba16;
    }
    return color_unsupported;
}

void tiff_fill_options(TIFF* tif, const TiffLayout& l, ImageFileOptions& o)
{
    const char* description = nullptr;
    // Only a description that starts with "spheon" and goes on after it is kept, cut to 256
    // characters. It is copied because libtiff owns the string.
    if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description) && description && std::strlen(description) > 6 &&
        std::strncmp(description, "spheon", 6) == 0)
        o.description.assign(description, strnlen(description, 256));
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    float xres = 0, yres = 0;
    // Converts to dots per inch: 118.11 per centimetre times 2.54 is 299.9994, which rounds to
    // 300. Any other unit gives 0, and the dpi options keep their values.
    double factor = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0.0;
    if (factor > 0 && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0 && xres < 1e6)
        o.xdpi = int(xres * factor + 0.5);
    if (factor > 0 && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) && yres > 0 && yres < 1e6)
        o.ydpi = int(yres * factor + 0.5);
    switch (l.compression) {
        case COMPRESSION_NONE: o.tiff_compression = tiff_compression_none; break;
        case COMPRESSION_LZW: o.tiff_compression = tiff_compression_lzw; break;
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE: o.tiff_compression = tiff_compression_deflate; break;
        case COMPRESSION_JPEG: o.tiff_compression = tiff_compression_jpeg; break;
        // Other schemes have no matching option, so the caller's tiff_compression stays as it was.
        default: break;
    }
}
