// The TIFF part of load_tiled_image: striped files by scanline through the band fill, tiled files
// tile by tile through a one-tile scratch image and the rectangle transfer.
#include "engine/imagefile/ptiledload.h"
#include "engine/imagefile/rowconvert.h"
#include "engine/imagefile/tiffcommon.h"

#include <algorithm>
#include <vector>

namespace {

// State handed from one call of produce_scanlines to the next through BandFill::user. y is the
// next row to read from the file, so each band carries on where the last one ended.
struct ScanlineFill {
    TIFF* tif;
    int height;
    int y = 0;
    const ProgressHooks* progress;
};

// The rows as the file has them; the band fill converts them into the tiles.
bool produce_scanlines(int rows, uint8_t* band, size_t stride, void* user)
{
    ScanlineFill& s = *static_cast<ScanlineFill*>(user);
    for (int r = 0; r < rows; ++r, ++s.y)
        if (TIFFReadScanline(s.tif, band + size_t(r) * stride, uint32_t(s.y), 0) < 0) return false;
    report_progress(s.progress, s.y, s.height);
    return true;
}

// Each file tile is read raw, converted row by row into the scratch image, then copied to its
// place in the result, whose own tile size may differ. The first failed read ends both loops, and
// the scratch image is freed either way.
bool load_tiles(TIFF* tif, const TiffLayout& l, TiledImage* image, RowConverter convert, size_t in_bpp,
                const ProgressHooks* progress)
{
    std::vector<uint8_t> buffer(size_t(TIFFTileSize(tif)));
    // The conversion below reads tile_width * in_bpp bytes for each row, so a smaller buffer would
    // be overrun. A 256 x 256 tile of 3-byte pixels needs 196608 bytes.
    if (buffer.size() < size_t(l.tile_width) * l.tile_height * in_bpp) return false;
    // With the longer side as its tile size, the scratch image is one single tile: a 256 x 128
    // file tile gives tile size 256.
    TiledImage* scratch = tiled_image_create(int(l.tile_width), int(l.tile_height), image->pixel_code,
                                             int(std::max(l.tile_width, l.tile_height)));
    if (!scratch) return false;
    const size_t out_bpp = size_t(image->bytes_per_pixel);
    // Rounded up, so that a partial tile at the edge counts: a width of 1000 with tiles of 256
    // gives 1255 / 256 = 4.
    const long long across = (l.width + l.tile_width - 1) / l.tile_width;
    const long long total = across * ((l.height + l.tile_height - 1) / l.tile_height);
    long long done = 0;
    bool ok = true;
    for (uint32_t y = 0; ok && y < l.height; y += l.tile_height) {
        for (uint32_t x = 0; ok && x < l.width; x += l.tile_width) {
            // Only a negative result fails the read, so after a short one the rest of the buffer
            // is zero instead of the previous tile's pixels.
            std::fill(buffer.begin(), buffer.end(), 0);
            ok = TIFFReadTile(tif, buffer.data(), x, y, 0, 0) >= 0;
            if (!ok) break;
            ImageTile* t = tiled_image_tile(scratch, 0, 0);
            uint8_t* data = static_cast<uint8_t*>(pagestore_getmem_or_die(t->handle));
            for (uint32_t r = 0; r < l.tile_height; ++r)
                convert(buffer.data() + size_t(r) * l.tile_width * in_bpp, data + size_t(r) * l.tile_width * out_bpp,
                        l.tile_width);
            // Released before the transfer, because in the store's synchronous mode locking a
            // block that is already locked returns null.
            pagestore_release(t->handle);
            tiled_image_transfer_rect(image, scratch, int(l.tile_width), int(l.tile_height), int(x), int(y));
            report_progress(progress, ++done, total);
        }
    }
    tiled_image_free(scratch);
    return ok;
}

}  // namespace

TiledImage* load_tiled_tiff(const std::string& path, int tile_size, const ProgressHooks* progress, int threads)
{
    TiffPtr owner = tiff_open(path, tiff_read_mode);
    if (!owner) return nullptr;
    TIFF* tif = owner.get();
    TiffLayout l;
    ColorFormat format = tiff_read_layout(tif, l) ? tiff_color_format(l) : color_unsupported;
    PixelTypeCode pixel_code = pixel_gray8;
    RowConverter convert = nullptr;
    size_t in_bpp = 0;
    switch (format) {
        case color_gray8: pixel_code = pixel_gray8, convert = convert_copy1, in_bpp = 1; break;
        case color_rgb8: pixel_code = pixel_rgba8, convert = convert_rgb8_to_bgra<255>, in_bpp = 3; break;
        case color_rgba8: pixel_code = pixel_rgba8, convert = convert_rgba8_to_bgra, in_bpp = 4; break;
        case color_rgb16: pixel_code = pixel_rgba16, convert = convert_rgb16_to_rgba16, in_bpp = 6; break;
        case color_rgba16: pixel_code = pixel_rgba16, convert = convert_copy8, in_bpp = 8; break;
        default: break;
    }
    // A null convert stands for an unreadable layout or a colour format without a case above; no
    // image is made then.
    TiledImage* image = convert ? tiled_image_create(int(l.width), int(l.height), pixel_code, tile_size) : nullptr;
    bool ok = image != nullptr;
    if (ok && l.tiled) {
        ok = load_tiles(tif, l, image, convert, in_bpp, progress);
    } else if (ok) {
        ScanlineFill rows{tif, int(l.height), 0, progress};
        BandFill fill;
        fill.producer = produce_scanlines;
        fill.user = &rows;
        fill.convert = convert;
        fill.raw_bytes_per_pixel = int(in_bpp);
        fill.two_threads = threads > 1;
        fill.store_threads = band_store_threads(threads - 1);
        // Rows must be packed exactly as the converter expects, 3000 bytes for 1000 pixels of 3
        // bytes; any other scanline size fails the load before a row is read.
        ok = TIFFScanlineSize(tif) == tmsize_t(size_t(l.width) * in_bpp) && tiled_image_fill_bands(image, fill);
    }
    owner.reset();
    if (!ok) {
        // A partly filled image is dropped, so the caller gets a complete one or null.
        tiled_image_free(image);
        return nullptr;
    }
    return image;
}
