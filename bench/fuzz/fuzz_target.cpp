// libFuzzer targets for the image readers, one per FUZZ_MODE:
//   1 JPEG, 2 TIFF, 3 PSD/PSB, 4 trw (streaming readers), 5 read_image_size, 6 load_tiled_image.
// The input is written to a file because every reader takes a path.
#include "engine/imagefile/imagefile.h"
#include "engine/imagefile/imagesize.h"
#include "engine/imagefile/tiledload.h"
#include "engine/pagestore/pagestore.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Decoding is linear in the pixel count; huge claims only cost time, not coverage.
const int64_t max_pixels = 4 << 20;

std::string input_path()
{
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(shm) + "/engine-fuzz-" + std::to_string(getpid()) + ".img";
}

bool leading_bytes_fit(const uint8_t* d, size_t n)
{
    switch (FUZZ_MODE) {
        case 1: return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
        case 2: return n >= 4 && (d[0] == 'I' || d[0] == 'M');
        case 3: return n >= 4 && std::memcmp(d, "8BPS", 4) == 0;
        case 4: return n >= 4 && std::memcmp(d, "TRW\x01", 4) == 0;
        default: return true;
    }
}

void stream(const std::string& path)
{
    ImageFileOptions options;
    ImageFile* f = open_image_file(path, &options);
    last_image_error();
    if (!f) return;
    if (int64_t(f->width) * f->height <= max_pixels) {
        std::vector<uint8_t> row(f->row_bytes);
        while (read_image_line(f, row.data())) {
        }
    }
    close_image_file(f);
}

void load(const std::string& path)
{
    int w = 0, h = 0;
    if (!read_image_size(path, w, h) || int64_t(w) * h > max_pixels) return;
    TiledImage* image = load_tiled_image(path, 64, nullptr, 2);  // two threads: JPEGs decode ahead
    tiled_image_free(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        std::string p = input_path();
        std::atexit([] { std::remove(input_path().c_str()); });
        return p;
    }();
    if (!leading_bytes_fit(data, size)) return 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (FUZZ_MODE <= 4) {
        stream(path);
    } else if (FUZZ_MODE == 5) {
        int w = 0, h = 0;
        read_image_size(path, w, h);
        last_image_error();
    } else {
        load(path);
    }
    return 0;
}
