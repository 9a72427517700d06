// Flat layered-image writer: three raw planes R, G, B, each row placed by seeking.
#include "engine/imagefile/pimagefile.h"

#include <cstring>
#include <vector>

namespace {

struct PsdWriter {
    int64_t data_start = 0;
    size_t plane_row = 0;
    std::vector<uint8_t> planes;  // the three plane rows of the current row
};

bool write_line(ImageFile& f, uint8_t* row)
{
    PsdWriter& w = *static_cast<PsdWriter*>(f.state);
    const size_t width = size_t(f.width), n = size_t(f.channels);
    const bool wide = f.bits_per_pixel / f.channels == 16;
    for (size_t p = 0; p < 3; ++p) {
        uint8_t* plane = w.planes.data() + p * w.plane_row;
        for (size_t x = 0; x < width; ++x) {
            if (wide) {
                uint16_t v;
                std::memcpy(&v, row + 2 * (x * n + p), 2);
                put_be16(plane + 2 * x, v);
            } else {
                plane[x] = row[x * n + p];
            }
        }
    }
    // Only 8-bit RGB rows report their failures on the console; every failure returns false.
    const bool report = f.color_format == color_rgb8;
    const int y = f.rows_done;
    bool ok = true;
    for (int p = 0; p < 3; ++p) {
        int64_t at = w.data_start + (int64_t(p) * f.height + y) * int64_t(w.plane_row);
        if (fseeko(f.file, off_t(at), SEEK_SET) != 0) {
            if (report) std::printf("seeking file failed - at line %d/%d\n", y + 1, f.height);
            ok = false;
            continue;
        }
        if (std::fwrite(w.planes.data() + size_t(p) * w.plane_row, 1, w.plane_row, f.file) != w.plane_row) {
            if (report) std::printf("writing data failed - at line %d/%d\n", y + 1, f.height);
            ok = false;
        }
    }
    return ok;
}

bool close_writer(ImageFile& f)
{
    delete static_cast<PsdWriter*>(f.state);
    f.state = nullptr;
    bool ok = f.file && std::fflush(f.file) == 0;
    if (f.file && std::fclose(f.file) != 0) ok = false;
    f.file = nullptr;
    return ok && f.rows_done >= f.height;
}

const ImageFormatOps psd_writer_ops = {nullptr, write_line, close_writer};

}  // namespace

bool psd_create_writer(ImageFile& f)
{
    const bool psb = f.kind == kind_psb;
    uint8_t h[44] = {};
    std::memcpy(h, "8BPS", 4);
    put_be16(h + 4, psb ? 2 : 1);
    put_be16(h + 12, 3);
    put_be32(h + 14, uint32_t(f.height));
    put_be32(h + 18, uint32_t(f.width));
    const int bits = f.bits_per_pixel / f.channels;
    put_be16(h + 22, uint16_t(bits));
    put_be16(h + 24, 3);
    // Then zero lengths: colour mode data (4), image resources (4), layer and mask information
    // (4, or 8 in PSB), and compression 0 (2).
    const size_t header = psb ? 44 : 40;
    if (std::fwrite(h, 1, header, f.file) != header) return false;
    PsdWriter* w = new PsdWriter;
    w->data_start = int64_t(header);
    w->plane_row = size_t(f.width) * size_t(bits / 8);
    w->planes.resize(3 * w->plane_row);
    f.state = w;
    f.ops = &psd_writer_ops;
    return true;
}
