// Private to engine/imagefile: libjpeg glue shared by the JPEG reader, writer and tiled loader.
// The error manager either ends the process ("libjpeg - %s", exit code 1) or, in recover mode,
// longjmps back into the guard functions below, whose frames hold only trivial locals.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool recover = false;  // longjmp to the guard instead of ending the process
    // The worst damage the library warned about while it went on decoding (ImageDamage). Set on
    // whichever thread decodes; read once decoding has stopped.
    int damage = 0;
};

// Installs the error manager into cinfo->err (call before jpeg_create_*). Warnings are not printed;
// those about damaged data are noted in `damage`.
jpeg_error_mgr* jpeg_error_setup(JpegError& e, bool recover);
// On the calling thread only, errors longjmp to *jump whatever the mode (null: back to the mode).
// For helper threads, which must not jump into another thread's guard.
void jpeg_error_redirect(std::jmp_buf* jump);

// Whether errors of streaming readers and writers are recovered (the fuzzing build) or fatal.
#ifdef ENGINE_FUZZ_BUILD
constexpr bool jpeg_streaming_recover = true;
#else
constexpr bool jpeg_streaming_recover = false;
#endif

// Reads from *file (the registry may swap the FILE behind it) in chunks of chunk_size bytes.
// At the end of the file: the library's empty-input error if nothing was read, else its
// premature-end warning and a fake end-of-image marker.
struct JpegSource {
    jpeg_source_mgr pub;
    FILE** file = nullptr;
    std::vector<JOCTET> buffer;
    bool started = false;
};
void jpeg_source_setup(j_decompress_ptr cinfo, JpegSource& src, FILE** file, size_t chunk_size);
// cinfo's source if it is one of these, else null.
JpegSource* jpeg_file_source(j_decompress_ptr cinfo);

// Writes to *file through an 8192-byte buffer; a short write raises the library's write error.
struct JpegDestination {
    jpeg_destination_mgr pub;
    FILE** file = nullptr;
    JOCTET buffer[8192];
};
void jpeg_destination_setup(j_compress_ptr cinfo, JpegDestination& dest, FILE** file);

// One libjpeg call each, guarded: false when the library raised an error in recover mode.
bool jpeg_guard_read_header(j_decompress_ptr cinfo);
bool jpeg_guard_start_decompress(j_decompress_ptr cinfo);
bool jpeg_guard_read_scanlines(j_decompress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count);
bool jpeg_guard_finish_decompress(j_decompress_ptr cinfo);
bool jpeg_guard_start_compress(j_compress_ptr cinfo);
bool jpeg_guard_write_scanlines(j_compress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count);
bool jpeg_guard_finish_compress(j_compress_ptr cinfo);
