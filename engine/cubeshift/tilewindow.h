// A panorama too large to lock whole, read by several threads: each run of rows locks the tiles its
// positions can reach before it samples them and lets go after, and a tile stays locked while any run
// still needs it. The kernels read the window's pin like a fully pinned image; a tile outside every
// running run's reach has no data there. Any thread may acquire and release; the image must outlive
// the window.
#pragma once

#include "engine/cubeshift/sampler.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class TileWindow {
public:
    TileWindow(TiledImage* image, int voffset, bool clamp);
    ~TileWindow();  // releases whatever is still locked
    TileWindow(const TileWindow&) = delete;
    TileWindow& operator=(const TileWindow&) = delete;

    const PinnedImage& pin() const { return pin_; }
    // Indices (row-major) of every tile that sampling the positions of `rows` rows of n pixels
    // (xf[r], yf[r], as sample_row takes them) may read, bicubic or bilinear, by rows or by columns.
    void footprint(int rows, const int32_t* const* xf, const int32_t* const* yf, int n,
                   std::vector<uint32_t>& tiles) const;
    // Locks the tiles not yet locked (the page store may read them back from their swap files) and
    // returns once every one of them can be read.
    void acquire(const std::vector<uint32_t>& tiles);
    void release(const std::vector<uint32_t>& tiles);

private:
    PinnedImage pin_;
    std::vector<int> refs_;  // runs that hold each tile
    std::mutex mutex_;
    std::condition_variable loaded_;
};
