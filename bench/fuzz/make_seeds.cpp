// Writes the seed corpus of the fuzz targets: small files of every format and layout the readers
// take, made with the engine's writers and the test fixtures. Usage: make_seeds <folder>
#include "engine/imagefile/imagefile.h"
#include "engine/tests/fixtures.h"
#include "testsupport/testsupport.h"

#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Works format by format, each in its own folder below the one given, and returns 2 before
// touching the disk when no folder is named. Three of the four JPEG seeds share one options object
// that is changed between calls, so their order matters: a setting made for one file stays on for
// the next. The TIFF table gets fresh options per file, and the PSD fixtures all draw on one
// sample buffer.
int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    auto out = [&](const std::string& sub, const std::string& name) { return dir + "/" + sub + "/" + name; };
    // create_directories also makes missing parents and accepts folders that already exist, so the
    // target folder need not be there and a second run writes into the same tree.
    for (const char* sub : {"jpeg", "tiff", "psd", "trw"}) std::filesystem::create_directories(dir + "/" + sub);
    ImageFileOptions o;
    o.jpeg_optimize = false;
    write_pattern(out("jpeg", "rgb420.jpg"), 40, 24, color_rgb8, &o);
    write_pattern(out("jpeg", "gray.jpg"), 17, 9, color_gray8, &o);
    // From here on the options ask for 1 by 1 sampling and progressive mode; jpeg_optimize is
    // still false from above.
    o.jpeg_sampling_h = o.jpeg_sampling_v = 1;
    o.jpeg_progressive = true;
    write_pattern(out("jpeg", "rgb444-progressive.jpg"), 24, 16, color_rgb8, &o);
    const uint8_t cmyk[4] = {10, 80, 160, 240};
    write_cmyk_jpeg(out("jpeg", "cmyk.jpg"), 16, 16, cmyk);

    const struct {
        const char* name;
        ColorFormat format;
        TiffCompression compression;
    } tiffs[] = {{"gray-none.tif", color_gray8, tiff_compression_none},
                 {"rgb-lzw.tif", color_rgb8, tiff_compression_lzw},
                 {"rgba-deflate.tif", color_rgba8, tiff_compression_deflate},
                 {"rgb-jpeg.tif", color_rgb8, tiff_compression_jpeg},
                 {"rgb16-lzw.tif", color_rgb16, tiff_compression_lzw},
                 {"rgba16-none.btf", color_rgba16, tiff_compression_none}};
    for (const auto& t : tiffs) {
        ImageFileOptions to;
        to.tiff_compression = t.compression;
        write_pattern(out("tiff", t.name), 20, 12, t.format, &to);
    }
    write_tiled_tiff(out("tiff", "tiled-rgb.tif"), 40, 20, 16, color_rgb8);
    write_odd_tiff(out("tiff", "planar.tif"), PHOTOMETRIC_RGB, 8, 3, 2);

    // 120 bytes: four channels of 30 one-byte samples, what the raw RGBA file needs. The later
    // calls reuse the buffer and need less, for example 3 channels of 10 two-byte samples, 60
    // bytes.
    std::vector<uint8_t> planes(4 * 6 * 5);
    // The cast wraps at 256: index 36 gives 252 and index 37 gives 3. No value repeats within the
    // 120 bytes.
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = uint8_t(i * 7);
    write_file(out("psd", "raw-rgba.psd"), psd_document(1, 4, 8, 3, 5, 6, planes, 0));
    write_file(out("psd", "packbits-rgb16.psb"), psd_document(2, 3, 16, 3, 2, 5, planes, 1));
    write_file(out("psd", "packbits-gray.psd"), psd_document(1, 1, 8, 1, 8, 6, planes, 1));
    write_file(out("psd", "layers.psd"), psd_document(1, 3, 8, 3, 4, 4, planes, 0, 1));
    write_pattern(out("psd", "written.psd"), 6, 4, color_rgb16);

    write_pattern(out("trw", "rgb.trw"), 7, 5, color_rgb8);
    write_pattern(out("trw", "rgba16.trw"), 5, 3, color_rgba16);
    std::printf("seeds written to %s\n", dir.c_str());
    return 0;
}
