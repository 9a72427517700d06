// Private to engine/imagefile: the Huffman decoding of one sequential JPEG scan, for JpegAhead's
// helper, in fewer steps than the library's decode_mcu: a table on the next ten bits gives most
// coefficients whole (run, code and value bits at once), and the bits are refilled several bytes at
// a time. It reads the file through the library's source but leaves the library's own decoder
// untouched at the start of the scan, so that on anything a valid stream does not hold (a code that
// is no code, data running out, a restart marker out of place, a DC value out of all range) the
// library can decode the scan from its start instead: the coefficients are always the library's.
#pragma once

#include <cstdio>
#include <memory>

#include <jpeglib.h>

class JpegHuffman {
public:
    JpegHuffman();
    ~JpegHuffman();
    JpegHuffman(const JpegHuffman&) = delete;
    JpegHuffman& operator=(const JpegHuffman&) = delete;

    // After jpeg_start_decompress, before any entropy data is read. False, with nothing changed,
    // unless the scan is Huffman coded with 8-bit samples, every component is decoded at full size,
    // and the source is this module's file source on a file that can seek.
    bool start(j_decompress_ptr cinfo);
    // The next MCU into its zeroed blocks, as the library's decode_mcu would. False at anything a
    // valid stream does not hold; then rewind() and let the library decode the scan.
    bool decode_mcu(JBLOCKROW* blocks);
    // After the last MCU: hands the source, and the marker that ended the data if it was read, back
    // to the library.
    void finish();
    // Puts the source back at the start of the scan. False if the file could not seek.
    bool rewind();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Tests only: scans it started on, and scans it gave back to the library, since the process began.
int jpeg_huffman_scans();
int jpeg_huffman_gave_up();
