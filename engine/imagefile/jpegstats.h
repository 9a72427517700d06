// Private to engine/imagefile: a faster symbol count for JPEGs with optimised Huffman tables.
// libjpeg counts the symbols of every block coefficient by coefficient before it can choose the
// tables, which costs about as much as coding the image; this counts the same symbols from a mask
// of the non-zero coefficients, so the tables and the file come out byte for byte the same.
#pragma once

#include <cstdio>

#include <jpeglib.h>

// Call right after jpeg_start_compress. Takes over (and says so) only when the image is coded in
// one sequential scan with optimised Huffman tables and no restart markers; otherwise the library
// counts as it always does.
bool jpeg_use_fast_statistics(j_compress_ptr cinfo);
