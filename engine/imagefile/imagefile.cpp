/*
 * Gives all image formats one row-by-row interface around the ImageFile record. Opening picks the
 * format from the leading bytes, creating picks it from the given kind or the extension; either
 * way the format's own function prepares the record, and later reads, writes and the close go
 * through its ops table. A file enters the registry only once its reader or writer is ready, and
 * each later call to the format is bracketed by registry calls, because the registry may swap the
 * stream in between. The rows_done count bounds both reading and writing to the image's height.
 */
#include "engine/imagefile/imagefile.h"

#include "engine/folders.h"
#include "engine/imagefile/pimagefile.h"
#include "engine/imagefile/registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// One text per thread, so an error has to be fetched on the thread where the open failed.
thread_local std::string g_last_error;

enum class Leading { none, jpeg, tiff, psd, trw };

// Each test checks n first, because a short file fills only part of the buffer. For TIFF, "MM" and
// "II" give the byte order of the number after them, so its zero byte comes first or last; "+" in
// place of "*" marks BigTIFF.
Leading classify(const uint8_t* b, size_t n)
{
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Leading::jpeg;
    if (n >= 4 && ((b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == '*' || b[3] == '+')) ||
                   (b[0] == 'I' && b[1] == 'I' && (b[2] == '*' || b[2] == '+') && b[3] == 0)))
        return Leading::tiff;
    if (n >= 4 && std::memcmp(b, "8BPS", 4) == 0) return Leading::psd;
    if (n >= 4 && std::memcmp(b, "TRW\x01", 4) == 0) return Leading::trw;
    return Leading::none;
}

// For files whose open or create failed: ops->close is not called and delete does not free what
// the state pointer refers to, so the format's function must have released that before returning
// false.
void discard(ImageFile* f)
{
    close_image_stream(*f);
    delete f;
}

}  // namespace

void close_image_stream(ImageFile& f)
{
    if (f.file) std::fclose(f.file);
    // Clearing the pointer makes a second call do nothing, which matters when discard follows the
    // early close for TIFF.
    f.file = nullptr;
}

void set_last_image_error(const std::string& text)
{
    g_last_error = text;
}

std::string last_image_error()
{
    std::string text;
    text.swap(g_last_error);
    return text;
}

bool color_format_layout(ColorFormat format, int& channels, int& bits)
{
    switch (format) {
        case color_gray8: channels = 1, bits = 8; return true;
        case color_rgb8: channels = 3, bits = 8; return true;
        case color_rgba8: channels = 4, bits = 8; return true;
        case color_rgb16: channels = 3, bits = 16; return true;
        case color_rgba16: channels = 4, bits = 16; return true;
        default: channels = 0, bits = 0; return false;
    }
}

// Needs width and color_format set first. A width of 100 in color_rgb16 gives 3 channels, 48 bits
// a pixel and 600 bytes a row; an unsupported format gives 0 for all three.
void set_row_layout(ImageFile& f)
{
    int channels = 0, bits = 0;
    color_format_layout(f.color_format, channels, bits);
    f.channels = channels;
    f.bits_per_pixel = channels * bits;
    f.row_bytes = size_t(f.width) * size_t(channels) * size_t(bits / 8);
}

bool jpeg_sampling_factors(int subsamp, int& h, int& v)
{
    switch (subsamp) {
        case 444: h = 1, v = 1; return true;
        case 422: h = 2, v = 1; return true;
        case 420: h = 2, v = 2; return true;
        case 411: h = 4, v = 2; return true;
        default: return false;
    }
}

bool jpeg_sampling_known(int subsamp)
{
    int h, v;
    return jpeg_sampling_factors(subsamp, h, v);
}

// Restores the read position before returning; -1 means that a seek or the first position query
// failed.
int64_t file_size_of(FILE* file)
{
    off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file);
    if (fseeko(file, here, SEEK_SET) != 0) return -1;
    return int64_t(size);
}

// Builds each value from its big-endian bytes and stores it in host order, so a big-endian host
// keeps the data unchanged. memcpy avoids any alignment demand on data.
void swap_be16_words(uint8_t* data, size_t words)
{
    for (size_t i = 0; i < words; ++i) {
        uint8_t hi = data[2 * i];
        uint16_t v = uint16_t(hi << 8 | data[2 * i + 1]);
        std::memcpy(data + 2 * i, &v, 2);
    }
}

ImageFile* open_image_file(const std::string& path, ImageFileOptions* options)
{
    registry_before_open();
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return nullptr;
    uint8_t lead[16] = {};
    size_t n = std::fread(lead, 1, sizeof lead, file.get());
    Leading kind = classify(lead, n);
    // The readers expect the stream at its first byte, so the probe is undone here.
    if (kind == Leading::none || std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
    ImageFile* f = new ImageFile;
    f->path = path;
    f->mode = mode_read;
    f->file = file.release();  // from here on the ImageFile owns it
    bool ok = false;
    switch (kind) {
        case Leading::jpeg: ok = jpeg_open_reader(*f, options); break;
        case Leading::tiff:
            close_image_stream(*f);  // libtiff opens the file itself
            ok = tiff_open_reader(*f, options);
            break;
        case Leading::psd: ok = psd_open_reader(*f); break;
        case Leading::trw: ok = trw_open_reader(*f); break;
        case Leading::none: break;
    }
    if (!ok) {
        discard(f);
        return nullptr;
    }
    registry_enter(*f);
    return f;
}

bool read_image_line(ImageFile* f, void* row)
{
    if (!f || f->mode != mode_read || f->rows_done >= f->height || f->color_format == color_unsupported) return false;
    registry_begin_access(*f);
    bool ok = f->ops->read_line(*f, static_cast<uint8_t*>(row));
    registry_end_access(*f);
    // A failed read leaves the count as it was.
    if (ok) f->rows_done++;
    return ok;
}

namespace {

// Every extension the tools know. ".bigtiff" names a written file only: as an input the tiler has
// always refused it.
struct KnownExtension {
    const char* ext;
    ImageFileKind kind;
    bool input;
};
// Entries must be lower case and include the dot, because the lookup lowercases the path's
// extension before comparing: "A.JPG" matches ".jpg".
constexpr KnownExtension known_extensions[] = {
    {".jpg", kind_jpeg, true},         {".jpeg", kind_jpeg, true},   {".tif", kind_tiff, true},
    {".tiff", kind_tiff, true},        {".btf", kind_bigtiff, true}, {".tf8", kind_bigtiff, true},
    {".bigtiff", kind_bigtiff, false}, {".psd", kind_psd, true},     {".psb", kind_psb, true},
    {".trw", kind_trw, true},
};

const KnownExtension* known_extension_of(const std::string& path)
{
    std::string ext = extension_of(path);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const KnownExtension& k : known_extensions)
        if (ext == k.ext) return &k;
    return nullptr;
}

}  // namespace

ImageFileKind image_kind_of_path(const std::string& path)
{
    const KnownExtension* k = known_extension_of(path);
    return k ? k->kind : kind_by_extension;
}

bool is_input_image_path(const std::string& path)
{
    const KnownExtension* k = known_extension_of(path);
    return k && k->input;
}

const char image_formats_help[] = "  jpg/jpeg, tif/tiff/btf/tf8/bigtiff, psd/psb, trw (8 or 16bit, RGB or RGBA)\n";

namespace {

// JPEG takes no alpha, and the PSD kinds and trw take no gray; both are refused before any file is
// created.
bool kind_accepts(ImageFileKind kind, ColorFormat format)
{
    switch (kind) {
        case kind_jpeg: return format == color_gray8 || format == color_rgb8 || format == color_rgb16;
        case kind_tiff:
        case kind_bigtiff: return format != color_unsupported;
        default:
            return format == color_rgb8 || format == color_rgba8 || format == color_rgb16 || format == color_rgba16;
    }
}

}  // namespace

ImageFile* create_image_file(const std::string& path, ImageFileKind kind, int width, int height, ColorFormat format,
                             const ImageFileOptions* options)
{
    if (kind == kind_by_extension) kind = image_kind_of_path(path);
    int channels = 0, bits = 0;
    // An unknown extension leaves the kind at 0, below kind_jpeg, so it is refused here too.
    if (kind < kind_jpeg || kind > kind_trw || width < 1 || height < 1 ||
        !color_format_layout(format, channels, bits) || !kind_accepts(kind, format))
        return nullptr;
    ImageFile* f = new ImageFile;
    f->path = path;
    f->mode = mode_write;
    f->kind = kind;
    f->width = width;
    f->height = height;
    f->color_format = format;
    set_row_layout(*f);
    registry_before_open();
    bool ok = false;
    if (kind == kind_tiff || kind == kind_bigtiff) {
        ok = tiff_create_writer(*f, options);
    } else {
        f->file = std::fopen(path.c_str(), "wb");
        if (f->file) {
            switch (kind) {
                case kind_jpeg: ok = jpeg_create_writer(*f, options); break;
                case kind_psd:
                case kind_psb: ok = psd_create_writer(*f); break;
                case kind_trw: ok = trw_create_writer(*f); break;
                default: break;  // the TIFF kinds are written above
            }
        }
    }
    if (!ok) {
        discard(f);
        return nullptr;
    }
    registry_enter(*f);
    return f;
}

bool write_image_line(ImageFile* f, void* row)
{
    if (!f || f->mode != mode_write || f->rows_done >= f->height) return false;
    uint8_t* bytes = static_cast<uint8_t*>(row);
    // Keeps the high byte of every sample, packed at the front of the caller's buffer: the words
    // 0x1234 and 0xABCD become the bytes 0x12 and 0xAB.
    if (f->narrow16) {
        size_t samples = size_t(f->width) * size_t(f->channels);
        for (size_t i = 0; i < samples; ++i) {  // byte i is written after word i was read
            uint16_t word;
            std::memcpy(&word, bytes + 2 * i, 2);
            bytes[i] = uint8_t(word >> 8);
        }
    }
    registry_begin_access(*f);
    bool ok = f->ops->write_line(*f, bytes);
    registry_end_access(*f);
    // Unlike in reading, the row counts even when writing it failed, so the next call moves on to
    // the following row.
    f->rows_done++;
    return ok;
}

// The format closes first, while the record is still registered and its stream usable; only then
// does it leave the registry and get freed. The pointer is invalid afterwards, even when the
// result is false.
bool close_image_file(ImageFile* f)
{
    if (!f) return true;
    registry_begin_access(*f);
    bool ok = f->ops->close(*f);
    registry_leave(*f);
    delete f;
    return ok;
}
