// A test program for the engine's process-level behaviour: swap files at exit and fatal errors.
//   engine_probe swap <folder> <mode>   swaps blocks out, prints their count, exits normally
//   engine_probe lose <folder>          swaps a block out, deletes its file, locks it again
//   engine_probe transfer               transfers between tiled images of different pixel types
//   engine_probe memtest <rounds>       the memory test with a small fixed figure
//   engine_probe read <file>            reads every row of an image file, prints "read <rows>"
//   engine_probe vector                 prints the vector targets switched off and those enabled
#include "engine/imagefile/imagefile.h"
#include "engine/pagestore/memdiag.h"
#include "engine/pagestore/memstatus.h"
#include "engine/pagestore/pagestore.h"
#include "engine/pagestore/tiledimage.h"
#include "engine/vector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 1 MiB of room for the store, shrinking as it holds blocks.
MemoryStatus tight()
{
    MemoryStatus s;
    s.total = 100 << 20;
    s.available = (10 << 20) + (1 << 20) - ml_locked.bytes - ml_cached.bytes;
    return s;
}

PageHandle* fill_and_release(uint8_t value)
{
    PageHandle* h = pagestore_alloc(1 << 20);
    void* d = pagestore_getmem(h);
    if (!d) return h;
    std::memset(d, value, 1 << 20);
    pagestore_release(h);
    return h;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string what = argc > 1 ? argv[1] : "";
    set_memory_status_source(tight);
    if (what == "swap" && argc > 3) {
        pagestore_init(std::atoi(argv[3]), argv[2]);
        for (int i = 0; i < 4; ++i) fill_and_release(uint8_t(i));
        if (std::atoi(argv[3]) == 1) {
            // The watcher evicts once it sees the pressure; give it time.
            for (int i = 0; i < 200 && ml_swapped.count == 0; ++i) std::system("sleep 0.01");
        }
        std::printf("swapped %d\n", ml_swapped.count);
        return 0;
    }
    if (what == "lose" && argc > 2) {
        pagestore_init(0, argv[2]);
        PageHandle* a = fill_and_release(1);
        fill_and_release(2);
        std::remove(pagestore_swap_path(a).c_str());
        pagestore_getmem(a);
        return 0;
    }
    if (what == "transfer") {
        TiledImage* a = tiled_image_create(8, 8, pixel_rgba8, 8);
        TiledImage* b = tiled_image_create(8, 8, pixel_rgba16, 8);
        tiled_image_transfer_rect(a, b, 8, 8, 0, 0);
        return 0;
    }
    if (what == "memtest" && argc > 2) {
        pagestore_memtest(std::atoi(argv[2]));
        return 0;
    }
    if (what == "read" && argc > 2) {
        ImageFile* f = open_image_file(argv[2]);
        if (!f) return 3;
        std::vector<uint8_t> row(f->row_bytes);
        int rows = 0;
        while (read_image_line(f, row.data())) ++rows;
        close_image_file(f);
        std::printf("read %d\n", rows);
        return 0;
    }
    if (what == "vector") {
        unsigned enabled = 0;
        for (unsigned t = 1; t < vector_all; t <<= 1)
            if (vector_enabled(t)) enabled |= t;
        std::printf("off %u on %u of %u\n", vector_disabled_targets(), enabled, vector_supported_targets());
        return 0;
    }
    return 2;
}
