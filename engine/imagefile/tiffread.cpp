// Streaming TIFF/BigTIFF reader: scanlines of striped files; tiled files through one tile row.
#include "engine/imagefile/pimagefile.h"
#include "engine/imagefile/tiffcommon.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct TiffReader {
    TiffPtr tif;
    TiffLayout layout;
    std::vector<uint8_t> band;  // tiled files: one row of tiles, decoded
    std::vector<uint8_t> tile;
    // Image row at which the decoded band starts; -1 while no band is loaded.
    int64_t band_top = -1;
};

// Decodes the tiles of one tile row and lays them side by side in band. Tiles are stored whole, so
// the right and bottom edges are cropped: with a width of 1000 and tiles of 256, the last one
// starts at x = 768 and gives 232 pixels per row.
bool load_tile_row(ImageFile& f, TiffReader& r, uint32_t top)
{
    const TiffLayout& l = r.layout;
    const size_t bpp = f.row_bytes / size_t(f.width);
    const uint32_t rows = std::min(l.tile_height, l.height - top);
    for (uint32_t x = 0; x < l.width; x += l.tile_width) {
        // Without this, a tile that decodes short would show pixels of the tile before it.
        std::fill(r.tile.begin(), r.tile.end(), 0);
        if (TIFFReadTile(r.tif.get(), r.tile.data(), x, top, 0, 0) < 0) return false;
        const size_t span = size_t(std::min(l.tile_width, l.width - x)) * bpp;
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(r.band.data() + size_t(y) * f.row_bytes + size_t(x) * bpp,
                        r.tile.data() + size_t(y) * l.tile_width * bpp, span);
    }
    r.band_top = top;
    return true;
}

bool read_line(ImageFile& f, uint8_t* row)
{
    TiffReader& r = *static_cast<TiffReader*>(f.state);
    const uint32_t y = uint32_t(f.rows_done);
    if (!r.layout.tiled) return TIFFReadScanline(r.tif.get(), row, y, 0) >= 0;
    // With tiles 256 high, row 600 lies in the band starting at 512, at its row 88. Reading
    // downwards therefore decodes each tile row once.
    uint32_t top = y - y % r.layout.tile_height;
    if (int64_t(top) != r.band_top && !load_tile_row(f, r, top)) return false;
    std::memcpy(row, r.band.data() + size_t(y - top) * f.row_bytes, f.row_bytes);
    return true;
}

bool close_reader(ImageFile& f)
{
    delete static_cast<TiffReader*>(f.state);  // closes the TIFF
    f.state = nullptr;
    return true;
}

const ImageFormatOps tiff_reader_ops = {read_line, nullptr, close_reader};

}  // namespace

bool tiff_open_reader(ImageFile& f, ImageFileOptions* options)
{
    TiffReader* r = new TiffReader;
    // Set before anything can fail, because close_reader frees the reader through f.state on the
    // error path too, even when no TIFF was opened.
    f.state = r;
    r->tif = tiff_open(f.path, tiff_read_mode);
    bool ok = r->tif && tiff_read_layout(r->tif.get(), r->layout);
    if (ok) {
        f.kind = TIFFIsBigTIFF(r->tif.get()) ? kind_bigtiff : kind_tiff;
        f.width = int(r->layout.width);
        f.height = int(r->layout.height);
        f.color_format = tiff_color_format(r->layout);
        ok = f.color_format != color_unsupported;
    }
    if (ok) {
        if (options) tiff_fill_options(r->tif.get(), r->layout, *options);
        set_row_layout(f);
        if (r->layout.tiled) {
            const TiffLayout& l = r->layout;
            // Checked in 64 bits before allocating, as the tile height comes from the file.
            ok = int64_t(l.tile_height) * int64_t(f.row_bytes) <= tiff_max_buffer;
            if (ok) {
                r->band.assign(size_t(std::min(l.tile_height, l.height)) * f.row_bytes, 0);
                r->tile.assign(size_t(TIFFTileSize(r->tif.get())), 0);
                ok = !r->tile.empty();
            }
        } else {
            // TIFFReadScanline writes straight into the caller's row of row_bytes, so a longer
            // scanline would overrun it.
            ok = TIFFScanlineSize(r->tif.get()) == tmsize_t(f.row_bytes);
        }
    }
    if (!ok) {
        close_reader(f);
        return false;
    }
    f.ops = &tiff_reader_ops;
    return true;
}
