/*
 * Loads an image file into a TiledImage, choosing the loader by the file's first bytes rather than
 * its name. The loaders here create the tiled image and pass tiled_image_fill_bands a producer,
 * which is called for successive bands of rows and carries its place in the file from one call to
 * the next. JPEG rows reach the band as decoded and are converted on the way into the tiles; the
 * other formats are converted row by row inside the producer. A load that fails part way frees the
 * image and returns null.
 */
#include "engine/imagefile/tiledload.h"

#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/jpegahead.h"
#include "engine/imagefile/jpegcommon.h"
#include "engine/imagefile/pimagefile.h"
#include "engine/imagefile/ptiledload.h"
#include "engine/imagefile/rowconvert.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct JpegFill {
    jpeg_decompress_struct* cinfo;
    // y runs on across bands and counts the rows decoded so far, for the progress report.
    int height, y;
    const ProgressHooks* progress;
};

// Decoded rows go into the band as they are; the band fill converts them into the tiles.
bool produce_jpeg_rows(int rows, uint8_t* band, size_t stride, void* user)
{
    JpegFill& s = *static_cast<JpegFill*>(user);
    for (int r = 0; r < rows; ++r, ++s.y) {
        JSAMPROW target[1] = {band + size_t(r) * stride};
        if (!jpeg_guard_read_scanlines(s.cinfo, target, 1)) return false;
    }
    report_progress(s.progress, s.y, s.height);
    return true;
}

struct GeneralFill {
    ImageFile* file;
    // One row in the file's own layout, whose pixels may be smaller than those of the band (3
    // bytes against 4 for 24-bit RGB), so it cannot be read in place.
    std::vector<uint8_t> row;
    RowConverter convert;
    const ProgressHooks* progress;
};

bool produce_general_rows(int rows, uint8_t* band, size_t stride, void* user)
{
    GeneralFill& s = *static_cast<GeneralFill*>(user);
    for (int r = 0; r < rows; ++r) {
        if (!read_image_line(s.file, s.row.data())) return false;
        s.convert(s.row.data(), band + size_t(r) * stride, size_t(s.file->width));
    }
    // read_image_line keeps the row count in the file, so no counter is needed here.
    report_progress(s.progress, s.file->rows_done, s.file->height);
    return true;
}

}  // namespace

// The source reads through the address of the local file variable, so that variable and its owner
// must outlast the decompressor; hence owner is reset only after jpeg_destroy_decompress.
TiledImage* load_tiled_jpeg(const std::string& path, int tile_size, const ProgressHooks* progress, int threads)
{
    FilePtr owner(std::fopen(path.c_str(), "rb"));
    if (!owner) return nullptr;
    FILE* file = owner.get();
    // The decompressor lives on the heap: libjpeg errors longjmp only into the guard functions.
    struct Jpeg {
        jpeg_decompress_struct cinfo;
        JpegError err;
        JpegSource src;
        JpegAhead ahead;
    };
    Jpeg* j = new Jpeg;
    j->cinfo.err = jpeg_error_setup(j->err, true);
    jpeg_create_decompress(&j->cinfo);
#ifdef ENGINE_FUZZ_BUILD
    j->cinfo.mem->max_memory_to_use = 256L << 20;
#endif
    jpeg_source_setup(&j->cinfo, j->src, &file, 0x40000);
    TiledImage* image = nullptr;
    bool ok = jpeg_guard_read_header(&j->cinfo) && jpeg_guard_start_decompress(&j->cinfo);
    JpegFill rows{&j->cinfo, 0, 0, progress};
    if (ok) {
        int comps = j->cinfo.output_components;
        ok = comps == 1 || comps == 3 || comps == 4;
        // A second thread decodes ahead if it can, else converts the decoded rows into the tiles.
        const bool ahead = threads > 1 && j->ahead.start(&j->cinfo);
        BandFill fill;
        fill.producer = produce_jpeg_rows;
        fill.user = &rows;
        // Gray rows already have the tiles' pixel type and need no converter. Three and four
        // components both become 4-byte pixels whose last byte is 0, unlike the 255 that
        // load_tiled_general gives 24-bit files.
        fill.convert = comps == 3 ? convert_rgb8_to_bgra<0> : comps == 4 ? convert_cmyk_to_bgr0 : nullptr;
        fill.raw_bytes_per_pixel = comps;
        fill.two_threads = threads > 1;
        // Leaves out this thread and, if it runs, the helper decoding ahead: 8 threads with the
        // helper give 6 to store. With a single thread the 0 left over is raised to 1.
        fill.store_threads = band_store_threads(threads - (ahead ? 2 : 1));
        // Known only once decompression has started, and needed before the first band reports its
        // progress.
        rows.height = int(j->cinfo.output_height);
        if (ok)
            image = tiled_image_create(int(j->cinfo.output_width), rows.height, comps == 1 ? pixel_gray8 : pixel_rgba8,
                                       tile_size);
        ok = image && tiled_image_fill_bands(image, fill);
    }
    // Not finishing: that only checks the tail of the file.
    j->ahead.stop();
    // Read after the helper has stopped and before j is deleted. A load that failed reports no
    // damage.
    if (ok) report_image_damage(path, ImageDamage(j->err.damage));
    jpeg_destroy_decompress(&j->cinfo);
    delete j;
    owner.reset();
    if (!ok) {
        tiled_image_free(image);
        return nullptr;
    }
    return image;
}

int band_store_threads(int threads)
{
    // Enough to keep up with the decoder also while each tile they lock may swap out another, which
    // then takes new pages of the file cache.
    return std::clamp(threads, 1, 8);
}

TiledImage* load_tiled_general(const std::string& path, int tile_size, const ProgressHooks* progress)
{
    ImageFile* file = open_image_file(path);
    if (!file) return nullptr;
    GeneralFill fill{file, std::vector<uint8_t>(file->row_bytes), nullptr, progress};
    PixelTypeCode pixel_code = pixel_rgba8;
    // Any other depth leaves convert null, so no image is created and the load fails after closing
    // the file. 64-bit pixels already match pixel_rgba16 and are copied as they are.
    switch (file->bits_per_pixel) {
        case 24: fill.convert = convert_rgb8_to_bgra<255>; break;
        case 32: fill.convert = convert_rgba8_to_bgra; break;
        case 48: fill.convert = convert_rgb16_to_rgba16, pixel_code = pixel_rgba16; break;
        case 64: fill.convert = convert_copy8, pixel_code = pixel_rgba16; break;
        default: break;
    }
    TiledImage* image = fill.convert ? tiled_image_create(file->width, file->height, pixel_code, tile_size) : nullptr;
    bool ok = image && tiled_image_fill_bands(image, produce_general_rows, &fill);
    // The producer reads from file until the fill returns, so it is closed only here, once for
    // success and failure alike.
    close_image_file(file);
    if (!ok) {
        tiled_image_free(image);
        return nullptr;
    }
    return image;
}

TiledImage* load_tiled_image(const std::string& path, int tile_size, const ProgressHooks* progress, int threads)
{
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        // Only a missing file sets an error text here; other failures to open just return null.
        if (errno == ENOENT) set_last_image_error("file not found");
        return nullptr;
    }
    uint8_t b[64] = {};
    size_t n = std::fread(b, 1, sizeof b, f.get());
    // Only the signature was needed; the chosen loader opens the path again for itself.
    f.reset();
    // Both byte orders are accepted, MM for big-endian and II for little-endian, with '*' (42)
    // marking classic TIFF and '+' (43) BigTIFF. The test on n keeps a shorter file from matching
    // on the zeros b started with.
    if (n >= 4 && ((b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == '*' || b[3] == '+')) ||
                   (b[0] == 'I' && b[1] == 'I' && (b[2] == '*' || b[2] == '+') && b[3] == 0)))
        return load_tiled_tiff(path, tile_size, progress, threads);
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return load_tiled_jpeg(path, tile_size, progress, threads);
    if (n >= 4 && (std::memcmp(b, "8BPS", 4) == 0 || std::memcmp(b, "TRW\x01", 4) == 0))
        return load_tiled_general(path, tile_size, progress);
    return nullptr;
}
