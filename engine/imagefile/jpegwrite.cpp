// JPEG writer: one jpeg_write_scanlines per row through the project's 8 KiB destination.
#include "engine/imagefile/jpegcommon.h"
#include "engine/imagefile/jpegstats.h"
#include "engine/imagefile/pimagefile.h"

namespace {

// Held by f.state from jpeg_create_writer to close_writer, so the libjpeg state keeps one heap
// address between rows.
struct JpegWriter {
    jpeg_compress_struct cinfo;
    JpegError err;
    JpegDestination dest;
    // Set by the first row that fails; later rows are then refused and close_writer skips the
    // finish.
    bool broken = false;
};

bool write_line(ImageFile& f, uint8_t* row)
{
    JpegWriter* w = static_cast<JpegWriter*>(f.state);
    if (w->broken) return false;
    JSAMPROW rows[1] = {row};
    if (!jpeg_guard_write_scanlines(&w->cinfo, rows, 1)) w->broken = true;
    return !w->broken;
}

bool close_writer(ImageFile& f)
{
    JpegWriter* w = static_cast<JpegWriter*>(f.state);
    // An image cut short cannot be finished; it is left incomplete and reported.
    bool ok = !w->broken && w->cinfo.next_scanline >= w->cinfo.image_height;
    if (ok) ok = jpeg_guard_finish_compress(&w->cinfo);
    // Runs after a failed image too: libjpeg's own memory is not part of w, so delete alone would
    // leak it.
    jpeg_destroy_compress(&w->cinfo);
    delete w;
    f.state = nullptr;
    // fclose flushes what stdio still buffers, so a full disk may show only here and must turn the
    // result false.
    if (f.file && std::fclose(f.file) != 0) ok = false;
    f.file = nullptr;
    return ok;
}

const ImageFormatOps jpeg_writer_ops = {nullptr, write_line, close_writer};

void apply_options(jpeg_compress_struct& c, const ImageFileOptions* o)
{
    // One bad value rejects the pair: 300 by 0 gives 72 by 72.
    bool dpi_ok = o && o->xdpi > 0 && o->ydpi > 0 && o->xdpi <= 10000 && o->ydpi <= 10000;
    c.density_unit = 1;
    c.X_density = UINT16(dpi_ok ? o->xdpi : 72);
    c.Y_density = UINT16(dpi_ok ? o->ydpi : 72);
    // The other components stay at 1x1, so 2x2 on component 0 stores colour at half size both
    // ways.
    for (int i = 0; i < c.num_components; ++i) {
        c.comp_info[i].h_samp_factor = 1;
        c.comp_info[i].v_samp_factor = 1;
    }
    int h = o ? o->jpeg_sampling_h : 2, v = o ? o->jpeg_sampling_v : 2;
    if (h == 0 || v == 0) h = v = 2;
    c.comp_info[0].h_samp_factor = h;
    c.comp_info[0].v_samp_factor = v;
    c.optimize_coding = o && o->jpeg_optimize ? TRUE : FALSE;
    // An unset quality (0) means 85; TRUE keeps the table entries within baseline range.
    jpeg_set_quality(&c, o && o->jpeg_quality ? o->jpeg_quality : 85, TRUE);
    if (o && o->jpeg_progressive) {
        c.optimize_coding = TRUE;
        jpeg_simple_progression(&c);
    }
}

}  // namespace

bool jpeg_create_writer(ImageFile& f, const ImageFileOptions* options)
{
    JpegWriter* w = new JpegWriter;
    w->cinfo.err = jpeg_error_setup(w->err, jpeg_streaming_recover);
    jpeg_create_compress(&w->cinfo);
    // Takes the address of f.file, because the registry may close the stream between rows and put
    // a new one there.
    jpeg_destination_setup(&w->cinfo, w->dest, &f.file);
    f.state = w;
    f.ops = &jpeg_writer_ops;
    f.reopenable = true;
    f.narrow16 = f.color_format == color_rgb16;
    w->cinfo.image_width = JDIMENSION(f.width);
    w->cinfo.image_height = JDIMENSION(f.height);
    bool gray = f.color_format == color_gray8;
    w->cinfo.input_components = gray ? 1 : 3;
    w->cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space set, and must come before apply_options, whose settings it would
    // otherwise overwrite.
    jpeg_set_defaults(&w->cinfo);
    apply_options(w->cinfo, options);
    if (!jpeg_guard_start_compress(&w->cinfo)) {
        jpeg_destroy_compress(&w->cinfo);
        delete w;
        f.state = nullptr;
        return false;
    }
    jpeg_use_fast_statistics(&w->cinfo);
    return true;
}
