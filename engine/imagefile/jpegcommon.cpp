/*
 * Supplies libjpeg with its callbacks for errors, stdio input and stdio output, and wraps library
 * calls so that a recovered error comes back as false. The setup functions hang a struct's `pub`
 * on cinfo, and the callbacks cast that pointer back to the whole struct, so `pub` has to stay the
 * first member. A failure in a source or destination callback takes the same way as the library's
 * own: through error_exit to the setjmp of the guard that made the call. jpeg_error_setup comes
 * before any guard, since the guards read cinfo->err as a JpegError.
 */
#include "engine/imagefile/jpegcommon.h"

#include "engine/imagefile/imagefile.h"
#include "engine/stdoutprint.h"

#include <cstdlib>
#include <cstring>

namespace {

thread_local std::jmp_buf* redirected = nullptr;

[[noreturn]] void error_exit(j_common_ptr cinfo)
{
    // The redirect outranks the mode. Its target's frame must still be live, so a thread clears
    // the redirect before leaving that frame.
    if (redirected) std::longjmp(*redirected, 1);
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    if (e->recover) std::longjmp(e->jump, 1);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    print_flushed("libjpeg - %s\n", text);
    std::exit(1);
}

void output_nothing(j_common_ptr) {}

// Level -1 is a warning (the library goes on), higher levels are trace texts. Only called for
// markers and damage, never per block: the decoding speed does not depend on it.
void note_message(j_common_ptr cinfo, int level)
{
    if (level >= 0) return;
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    ++e->pub.num_warnings;
    int damage = damage_corrupt;
    switch (e->pub.msg_code) {
        case JWRN_JPEG_EOF: damage = damage_cut_short; break;
        // An unknown revision or colour transform code, or the caller's own mistake: no data lost.
        case JWRN_JFIF_MAJOR:
        case JWRN_ADOBE_XFORM:
        case JWRN_TOO_MUCH_DATA: damage = damage_none; break;
        default: break;
    }
    // Only ever raised, so a milder warning later on cannot hide a worse one.
    if (damage > e->damage) e->damage = damage;
}

void source_init(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr cinfo)
{
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    // A null file, a read error and the end of the file all give 0 and are handled alike.
    size_t n = *src->file ? std::fread(src->buffer.data(), 1, src->buffer.size(), *src->file) : 0;
    if (n == 0) {
        if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // Every further call at the end delivers the marker again, so the decoder never waits for
        // data. The buffer needs room for these two bytes.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer.data();
    src->pub.bytes_in_buffer = n;
    src->started = true;
    return TRUE;
}

void source_skip(j_decompress_ptr cinfo, long count)
{
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (count <= 0) return;
    // Reads through the data instead of seeking: to skip 1000 with 300 buffered, 700 remain after
    // the refill, and a chunk of 4096 is then left with 3396.
    while (size_t(count) > src->pub.bytes_in_buffer) {
        count -= long(src->pub.bytes_in_buffer);
        source_fill(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void source_term(j_decompress_ptr) {}

void dest_init(j_compress_ptr cinfo)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
}

boolean dest_empty(j_compress_ptr cinfo)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
    // Writes the whole buffer without looking at free_in_buffer, which the library need not have
    // updated when it calls this.
    if (!*d->file || std::fwrite(d->buffer, 1, sizeof d->buffer, *d->file) != sizeof d->buffer)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
    return TRUE;
}

void dest_term(j_compress_ptr cinfo)
{
    JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
    size_t n = sizeof d->buffer - d->pub.free_in_buffer;
    // With 8000 bytes free, the last 192 are written. The flush brings out write errors stdio had
    // held back; the file stays open.
    if (!*d->file || (n > 0 && std::fwrite(d->buffer, 1, n, *d->file) != n) || std::fflush(*d->file) != 0)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

}  // namespace

void jpeg_error_redirect(std::jmp_buf* jump)
{
    redirected = jump;
}

// Leaves `jump` unset: in recover mode, library calls that can fail must run inside a guard, which
// fills it.
jpeg_error_mgr* jpeg_error_setup(JpegError& e, bool recover)
{
    jpeg_std_error(&e.pub);
    e.pub.error_exit = error_exit;
    e.pub.output_message = output_nothing;
    e.pub.emit_message = note_message;
    e.recover = recover;
    e.damage = 0;
    return &e.pub;
}

JpegSource* jpeg_file_source(j_decompress_ptr cinfo)
{
    // source_fill is local to this file and installed only by jpeg_source_setup, so a match proves
    // the cast valid.
    return cinfo->src && cinfo->src->fill_input_buffer == source_fill ? reinterpret_cast<JpegSource*>(cinfo->src)
                                                                      : nullptr;
}

void jpeg_source_setup(j_decompress_ptr cinfo, JpegSource& src, FILE** file, size_t chunk_size)
{
    src.file = file;
    src.buffer.assign(chunk_size, 0);
    src.started = false;
    src.pub.init_source = source_init;
    src.pub.fill_input_buffer = source_fill;
    src.pub.skip_input_data = source_skip;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = source_term;
    // An empty buffer makes the library's first read go through source_fill.
    src.pub.bytes_in_buffer = 0;
    src.pub.next_input_byte = nullptr;
    cinfo->src = &src.pub;
}

void jpeg_destination_setup(j_compress_ptr cinfo, JpegDestination& dest, FILE** file)
{
    dest.file = file;
    dest.pub.init_destination = dest_init;
    dest.pub.empty_output_buffer = dest_empty;
    dest.pub.term_destination = dest_term;
    cinfo->dest = &dest.pub;
}

// A macro because setjmp must run in a frame that is still live during the call; a helper function
// would already have returned.
#define JPEG_GUARD(cinfo, call)                                    \
    do {                                                           \
        JpegError* e = reinterpret_cast<JpegError*>((cinfo)->err); \
        if (setjmp(e->jump)) return false;                         \
        call;                                                      \
        return true;                                               \
    } while (0)

bool jpeg_guard_read_header(j_decompress_ptr cinfo)
{
    JPEG_GUARD(cinfo, jpeg_read_header(cinfo, TRUE));
}

bool jpeg_guard_start_decompress(j_decompress_ptr cinfo)
{
    JPEG_GUARD(cinfo, jpeg_start_decompress(cinfo));
}

bool jpeg_guard_read_scanlines(j_decompress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count)
{
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    if (setjmp(e->jump)) return false;
    JDIMENSION done = 0;
    while (done < count) {
        JDIMENSION n = jpeg_read_scanlines(cinfo, rows + done, count - done);
        // The library may hand out fewer rows than asked, hence the loop. It gives 0 once all the
        // image's rows are out, and without this exit the loop would never end.
        if (n == 0) return false;
        done += n;
    }
    return true;
}

bool jpeg_guard_finish_decompress(j_decompress_ptr cinfo)
{
    JPEG_GUARD(cinfo, jpeg_finish_decompress(cinfo));
}

bool jpeg_guard_start_compress(j_compress_ptr cinfo)
{
    JPEG_GUARD(cinfo, jpeg_start_compress(cinfo, TRUE));
}

// Needs no loop, as dest_empty never suspends the library. Rows beyond the image height are
// dropped, and the result is still true.
bool jpeg_guard_write_scanlines(j_compress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count)
{
    JPEG_GUARD(cinfo, jpeg_write_scanlines(cinfo, rows, count));
}

// Runs dest_term, so a failure to write the last bytes shows only here.
bool jpeg_guard_finish_compress(j_compress_ptr cinfo)
{
    JPEG_GUARD(cinfo, jpeg_finish_compress(cinfo));
}
