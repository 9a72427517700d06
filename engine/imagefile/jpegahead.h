// Private to engine/imagefile: decoding one sequential JPEG scan on two threads. A helper runs the
// library's entropy decoder up to 16 MiB of coefficients ahead, while the caller's jpeg_read_scanlines does
// the inverse DCT, upsampling and colour conversion of the rows already decoded, the way the library
// itself does them: the pixels are the same, bit for bit. Reaches into libjpeg's module interface
// (jpegint.h) by taking over the coefficient controller's decompress_data.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

class JpegAhead {
public:
    JpegAhead();
    ~JpegAhead();  // as stop()
    JpegAhead(const JpegAhead&) = delete;
    JpegAhead& operator=(const JpegAhead&) = delete;

    // After jpeg_start_decompress: starts the helper for cinfo (whose client_data it takes). False,
    // with nothing changed, for anything but a single sequential scan of the whole image.
    bool start(j_decompress_ptr cinfo);
    // Stops and joins the helper: before the decompressor is destroyed.
    void stop();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Tests only: how far ahead the helper may decode, in bytes of coefficients (it is always allowed
// four rows of blocks).
void jpeg_ahead_set_budget(size_t bytes);
