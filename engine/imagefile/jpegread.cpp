// Streaming JPEG reader: one jpeg_read_scanlines per row through the project's 8 KiB source.
#include "engine/imagefile/jpegahead.h"
#include "engine/imagefile/jpegcommon.h"
#include "engine/imagefile/pimagefile.h"

namespace {

struct JpegReader {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource src;
    bool broken = false;  // the library raised an error (recover mode): no further calls but destroy
    JpegAhead ahead;
};

void take_density(const jpeg_decompress_struct& c, ImageFileOptions& o)
{
    if (!c.saw_JFIF_marker || (c.X_density == 1 && c.Y_density == 1)) return;
    if (c.density_unit == 1) {
        o.xdpi = c.X_density;
        o.ydpi = c.Y_density;
    } else if (c.density_unit == 2) {
        o.xdpi = int(c.X_density * 2.54 + 0.5);
        o.ydpi = int(c.Y_density * 2.54 + 0.5);
    }
}

bool read_line(ImageFile& f, uint8_t* row)
{
    JpegReader* r = static_cast<JpegReader*>(f.state);
    if (r->broken) return false;
    JSAMPROW rows[1] = {row};
    if (!jpeg_guard_read_scanlines(&r->cinfo, rows, 1)) {
        r->broken = true;
        return false;
    }
    return true;
}

void destroy(ImageFile& f, JpegReader* r, bool started)
{
    r->ahead.stop();
    // Finishing only checks the tail of the file; skip it when not every row was read.
    if (started && !r->broken && r->cinfo.output_scanline >= r->cinfo.output_height)
        jpeg_guard_finish_decompress(&r->cinfo);
    // What was read is used: say if the library had to fill in for damaged data.
    if (started) report_image_damage(f.path, ImageDamage(r->err.damage));
    jpeg_destroy_decompress(&r->cinfo);
    delete r;
    f.state = nullptr;
    close_image_stream(f);
}

bool close_reader(ImageFile& f)
{
    destroy(f, static_cast<JpegReader*>(f.state), true);
    return true;
}

const ImageFormatOps jpeg_reader_ops = {read_line, nullptr, close_reader};

}  // namespace

bool jpeg_open_reader(ImageFile& f, ImageFileOptions* options)
{
    JpegReader* r = new JpegReader;
    r->cinfo.err = jpeg_error_setup(r->err, jpeg_streaming_recover);
    jpeg_create_decompress(&r->cinfo);
#ifdef ENGINE_FUZZ_BUILD
    r->cinfo.mem->max_memory_to_use = 256L << 20;
#endif
    jpeg_source_setup(&r->cinfo, r->src, &f.file, 8192);
    f.state = r;
    if (!jpeg_guard_read_header(&r->cinfo)) {
        destroy(f, r, false);
        return false;
    }
    if (options) {
        take_density(r->cinfo, *options);
        options->jpeg_sampling_h = r->cinfo.comp_info[0].h_samp_factor;
        options->jpeg_sampling_v = r->cinfo.comp_info[0].v_samp_factor;
    }
    if (!jpeg_guard_start_decompress(&r->cinfo)) {
        destroy(f, r, false);
        return false;
    }
    f.kind = kind_jpeg;
    f.width = int(r->cinfo.output_width);
    f.height = int(r->cinfo.output_height);
    if (r->cinfo.output_components == 1 && r->cinfo.out_color_space == JCS_GRAYSCALE)
        f.color_format = color_gray8;
    else if (r->cinfo.output_components == 3 && r->cinfo.out_color_space == JCS_RGB)
        f.color_format = color_rgb8;
    else
        f.color_format = color_unsupported;
    set_row_layout(f);
    f.ops = &jpeg_reader_ops;
    // A helper reading the file meanwhile: the registry must not swap it behind the helper's back.
    f.reopenable = !(options && options->jpeg_decode_ahead && r->ahead.start(&r->cinfo));
    return true;
}
