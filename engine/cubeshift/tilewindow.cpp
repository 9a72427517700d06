#include "engine/cubeshift/tilewindow.h"

#include <algorithm>

namespace {

// Pixels whose positions are summed up in one box; a box spans at most a few tiles.
constexpr int box_pixels = 64;
// Past the bicubic kernel's reach on each side (x - 1 .. x + 2), for good measure.
constexpr int margin_before = 2, margin_after = 3;

}  // namespace

TileWindow::TileWindow(TiledImage* image, int voffset, bool clamp)
{
    const size_t count = size_t(image->tiles_across) * size_t(image->tiles_down);
    pin_.image = image;
    pin_.voffset = voffset;
    pin_.clamp = clamp;
    pin_.tiles.assign(count, nullptr);
    refs_.assign(count, 0);
}

TileWindow::~TileWindow()
{
    for (size_t i = 0; i < refs_.size(); ++i)
        if (refs_[i] > 0 && pin_.tiles[i]) pagestore_release(pin_.image->tiles[i].handle);
}

void TileWindow::footprint(int rows, const int32_t* const* xf, const int32_t* const* yf, int n,
                           std::vector<uint32_t>& tiles) const
{
    const TiledImage* img = pin_.image;
    const int w = img->width, h = img->height, ts = img->tile_size, across = img->tiles_across;
    std::vector<uint8_t> marked(size_t(across) * size_t(img->tiles_down), 0);
    // Marks the tiles of pixel columns x0..x1 (any integers: they wrap around the width) and of
    // sphere rows y0..y1 (outside the image: clamped, or nothing when rows there read as zero).
    auto mark = [&](int x0, int x1, int y0, int y1) {
        y0 -= pin_.voffset;
        y1 -= pin_.voffset;
        if (pin_.clamp) {
            y0 = std::clamp(y0, 0, h - 1);
            y1 = std::clamp(y1, 0, h - 1);
        } else {
            y0 = std::max(y0, 0);
            y1 = std::min(y1, h - 1);
            if (y0 > y1) return;
        }
        int c0, c1, c2 = -1, c3 = -2;  // tile columns c0..c1, and c2..c3 past the wrap
        if (int64_t(x1) - x0 + 1 >= w) {
            c0 = 0;
            c1 = across - 1;
        } else {
            const int a = ((x0 % w) + w) % w, b = a + (x1 - x0);
            c0 = a / ts;
            if (b < w) {
                c1 = b / ts;
            } else {
                c1 = across - 1;
                c2 = 0;
                c3 = (b - w) / ts;
            }
        }
        for (int ty = y0 / ts; ty <= y1 / ts; ++ty) {
            uint8_t* row = &marked[size_t(ty) * size_t(across)];
            for (int c = c0; c <= c1; ++c) row[c] = 1;
            for (int c = c2; c <= c3; ++c) row[c] = 1;
        }
    };
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < n; i += box_pixels) {
            const int m = std::min(box_pixels, n - i);
            const int32_t* x = xf[r] + i;
            const int32_t* y = yf[r] + i;
            int xlo = x[0] >> 8, xhi = xlo, ylo = y[0] >> 8, yhi = ylo;
            for (int k = 1; k < m; ++k) {
                xlo = std::min(xlo, x[k] >> 8);
                xhi = std::max(xhi, x[k] >> 8);
                ylo = std::min(ylo, y[k] >> 8);
                yhi = std::max(yhi, y[k] >> 8);
            }
            if (xhi - xlo <= w / 2) {
                mark(xlo - margin_before, xhi + margin_after, ylo - margin_before, yhi + margin_after);
                continue;
            }
            // The box would straddle the wrap (or the pole): each pixel on its own.
            for (int k = 0; k < m; ++k)
                mark((x[k] >> 8) - margin_before, (x[k] >> 8) + margin_after, (y[k] >> 8) - margin_before,
                     (y[k] >> 8) + margin_after);
        }
    }
    tiles.clear();
    for (size_t t = 0; t < marked.size(); ++t)
        if (marked[t]) tiles.push_back(uint32_t(t));
}

void TileWindow::acquire(const std::vector<uint32_t>& tiles)
{
    std::vector<uint32_t> mine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint32_t t : tiles)
            if (refs_[t]++ == 0) mine.push_back(t);
    }
    // Outside the window's lock: other runs go on taking and letting go of tiles meanwhile.
    for (uint32_t t : mine) {
        const void* data = pagestore_getmem_for_reading(pin_.image->tiles[t].handle);
        if (!data) pagestore_fatal("pagestore_getmem() failed");
        std::lock_guard<std::mutex> lock(mutex_);
        pin_.tiles[t] = static_cast<const uint8_t*>(data);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!mine.empty()) loaded_.notify_all();
    // Tiles another run is still bringing in.
    loaded_.wait(lock, [&] {
        return std::all_of(tiles.begin(), tiles.end(), [&](uint32_t t) { return pin_.tiles[t] != nullptr; });
    });
}

void TileWindow::release(const std::vector<uint32_t>& tiles)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint32_t t : tiles) {
        if (--refs_[t] > 0) continue;
        pagestore_release(pin_.image->tiles[t].handle);
        pin_.tiles[t] = nullptr;
    }
}
