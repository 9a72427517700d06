/*
 * Splits an image into tiles whose pixels are page store blocks, and fills or copies them tile by
 * tile. Creation only allocates handles; a block takes memory when it is first locked. Filling
 * asks a producer for full-width bands from the top down and cuts each into its tiles, either on
 * the calling thread or with storing threads that share a ring of buffers under one mutex and one
 * condition variable. Copying intersects the tile grids of two images and locks one tile of each
 * per piece.
 */
#include "engine/pagestore/tiledimage.h"
#include "engine/stdoutprint.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const PixelType gray8_type{0, "Gray 8bit"};
const PixelType rgba8_type{6, "RGBA 8bit"};
const PixelType rgba16_type{7, "RGBA 16bit"};
const PixelType unknown_type{-1, "Unknown"};
// Indexed by pixel code; the range check in pixel_type_bytes must match its length.
const int bytes_of_code[12] = {1, 2, 2, 4, 4, 4, 4, 8, 8, 16, 16, 16};

std::atomic<int> g_next_image_id{1};

// Target size of a band, 4 MiB, measured in the stored format; with a converter the raw buffer can
// be larger or smaller.
const size_t band_bytes = 0x400000;

}  // namespace

// Never null: a code that has a size but no named type gets unknown_type, and an image can still
// be created with it.
const PixelType* pixel_type_of(PixelTypeCode code)
{
    switch (code) {
        case pixel_gray8: return &gray8_type;
        case pixel_rgba8: return &rgba8_type;
        case pixel_rgba16: return &rgba16_type;
        default: return &unknown_type;
    }
}

int pixel_type_bytes(PixelTypeCode code)
{
    return code >= 0 && code < 12 ? bytes_of_code[code] : 0;
}

TiledImage* tiled_image_create(int width, int height, PixelTypeCode pixel_code, int tile_size)
{
    int bpp = pixel_type_bytes(pixel_code);
    if (width < 1 || height < 1 || tile_size < 1 || bpp == 0) return nullptr;
    // A block size is an int32_t. Tiles of 16384 pixels a side fit at 4 bytes per pixel (2^30) but
    // not at 8 (2^31).
    if (int64_t(tile_size) * tile_size * bpp > INT32_MAX) return nullptr;
    TiledImage* image = new TiledImage;
    image->id = g_next_image_id.fetch_add(1);
    image->width = width;
    image->height = height;
    image->tile_size = tile_size;
    // Rounds up, so 1000 pixels in tiles of 256 give 4 columns, the last only 232 wide. Edge tiles
    // are stored at their real size, without padding.
    image->tiles_across = int((int64_t(width) + tile_size - 1) / tile_size);
    image->tiles_down = int((int64_t(height) + tile_size - 1) / tile_size);
    image->pixel_type = pixel_type_of(pixel_code);
    image->pixel_code = pixel_code;
    image->bytes_per_pixel = bpp;
    image->tiles = new ImageTile[size_t(image->tiles_across) * size_t(image->tiles_down)];
    for (int cy = 0; cy < image->tiles_down; ++cy) {
        for (int cx = 0; cx < image->tiles_across; ++cx) {
            ImageTile* t = tiled_image_tile(image, cx, cy);
            t->width = std::min(tile_size, width - cx * tile_size);
            t->height = std::min(tile_size, height - cy * tile_size);
            t->column = cx;
            t->row = cy;
            t->image = image;
            t->handle = pagestore_alloc(int32_t(t->width) * t->height * bpp);
        }
    }
    return image;
}

void tiled_image_free(TiledImage* image)
{
    if (!image) return;
    size_t n = size_t(image->tiles_across) * size_t(image->tiles_down);
    for (size_t i = 0; i < n; ++i) pagestore_free(image->tiles[i].handle);
    delete[] image->tiles;
    delete image;
}

bool tiled_image_fill_bands(TiledImage* image, RowProducer producer, void* user)
{
    BandFill fill;
    fill.producer = producer;
    fill.user = user;
    return tiled_image_fill_bands(image, fill);
}

// On false, bands produced before the failure have still been stored; later rows are left
// unwritten, and a fresh block is not cleared.
bool tiled_image_fill_bands(TiledImage* image, const BandFill& fill)
{
    const size_t bpp = size_t(image->bytes_per_pixel);
    const size_t stride = size_t(image->width) * bpp;
    const size_t raw_bpp = fill.convert ? size_t(fill.raw_bytes_per_pixel) : bpp;
    const size_t raw_stride = size_t(image->width) * raw_bpp;
    // At least one row, even if a row exceeds 4 MiB, and at most a tile's height. An image 20000
    // pixels wide at 4 bytes has an 80000-byte stride, hence 52 rows.
    int rows_per_band = int(std::max<size_t>(1, std::min<size_t>(band_bytes / stride, size_t(image->tile_size))));
    rows_per_band = std::min(rows_per_band, image->height);
    struct Band {
        int cy, y0, rows;
    };
    // No band crosses a tile row, so storing one needs a single lock per tile. With 52 rows per
    // band, a 256-row tile gets four bands of 52 and one of 48.
    std::vector<Band> bands;
    for (int cy = 0; cy < image->tiles_down; ++cy) {
        int tile_h = tiled_image_tile(image, 0, cy)->height;
        for (int y0 = 0; y0 < tile_h; y0 += rows_per_band)
            bands.push_back({cy, y0, std::min(rows_per_band, tile_h - y0)});
    }
    auto store_tile = [&](const Band& b, const uint8_t* rows, int cx) {
        ImageTile* t = tiled_image_tile(image, cx, b.cy);
        uint8_t* data = static_cast<uint8_t*>(pagestore_getmem_or_die(t->handle));
        size_t slice = size_t(t->width) * bpp;
        // Source offsets use the raw pixel size, target offsets the stored one; they differ when a
        // converter is set.
        const uint8_t* from = rows + size_t(cx) * size_t(image->tile_size) * raw_bpp;
        for (int r = 0; r < b.rows; ++r) {
            uint8_t* to = data + size_t(b.y0 + r) * slice;
            if (fill.convert)
                fill.convert(from + size_t(r) * raw_stride, to, size_t(t->width));
            else
                std::memcpy(to, from + size_t(r) * raw_stride, slice);
        }
        // A tile whose last rows these were goes out first when the image does not fit: the rows
        // loaded first stay in memory, where whatever reads the image top down starts.
        if (b.y0 + b.rows == t->height)
            pagestore_release_to_go_first(t->handle);
        else
            pagestore_release(t->handle);
    };
    const size_t band_size = size_t(rows_per_band) * raw_stride;
    if (!fill.two_threads || bands.size() < 2) {
        std::vector<uint8_t> band(band_size);
        for (const Band& b : bands) {
            if (!fill.producer(b.rows, band.data(), raw_stride, fill.user)) return false;
            for (int cx = 0; cx < image->tiles_across; ++cx) store_tile(b, band.data(), cx);
        }
        return true;
    }
    // Bands in turn: the producer fills one while the storing threads put an earlier one into the
    // tiles, each taking the next tile of the band until none is left. With several storers bands
    // of about 384 rows in all (6 to 24 of them, about 3 MiB each) wait ready, so that tiles whose
    // locks swap out others (slow, and slower at times) do not hold up the producer at once: with
    // 6 bands of 16 rows, and the JPEG decoder's smaller look-ahead, a 2.1-gigapixel panorama
    // loaded in 5.2 instead of 3.9 s.
    const int waiting = fill.store_threads > 1 ? std::clamp(384 / rows_per_band, 6, 24) : 2;
    // Band i lives in buffer i % buffers.size().
    std::vector<std::vector<uint8_t>> buffers(static_cast<size_t>(waiting));
    for (auto& b : buffers) b.resize(band_size);
    std::mutex m;
    std::condition_variable changed;
    // Both count bands from the top and, like finished and turn, are touched only under m while
    // the threads run.
    size_t produced = 0, stored = 0;
    bool finished = false;
    constexpr size_t no_band = SIZE_MAX, no_more = SIZE_MAX - 1;
    struct Turn {
        size_t band = no_band;  // the band being stored
        int next = 0;           // its next tile column
        int busy = 0;           // threads storing a tile of it
    } turn;
    const int across = image->tiles_across;
    // Under the lock: stores tiles of the current band until none is left to take.
    auto take_tiles = [&](std::unique_lock<std::mutex>& lock) {
        // This index stays valid while the lock is dropped below: a tile in progress keeps busy
        // above 0, so the leader cannot move on to another band.
        const size_t i = turn.band;
        while (turn.next < across) {
            const int cx = turn.next++;
            turn.busy++;
            lock.unlock();
            store_tile(bands[i], buffers[i % buffers.size()].data(), cx);
            lock.lock();
            turn.busy--;
        }
        // Only the thread finishing the band's last open tile gets here with busy at 0; one that
        // leaves earlier must not free the buffer while others still read it.
        if (turn.busy == 0 && stored == i) {
            stored = i + 1;
            changed.notify_all();
        }
    };
    // The first storer hands out the bands in order; the others join in with whichever is current.
    auto leader = [&] {
        std::unique_lock<std::mutex> lock(m);
        for (size_t i = 0;; ++i) {
            changed.wait(lock, [&] { return produced > i || finished; });
            // Testing produced before giving up lets bands that were ready when finished was set
            // still be stored.
            if (produced <= i) {
                turn.band = no_more;
                changed.notify_all();
                return;
            }
            turn = Turn{i, 0, 0};
            changed.notify_all();
            take_tiles(lock);
            // Waits for the other threads' tiles too. The next band often continues the same
            // tiles, and a synchronous store refuses to lock a tile twice.
            changed.wait(lock, [&] { return stored > i; });
        }
    };
    auto follower = [&] {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            // Waking only when a column is left keeps followers asleep while the last tiles of a
            // band are being stored.
            changed.wait(lock, [&] { return turn.band == no_more || (turn.band != no_band && turn.next < across); });
            if (turn.band == no_more) return;
            take_tiles(lock);
        }
    };
    // More storers than tile columns would find nothing to take: 8 requested for 4 columns gives
    // the leader and 3 followers.
    const int storers = std::clamp(fill.store_threads, 1, std::max(1, across));
    std::vector<std::thread> helpers;
    helpers.emplace_back(leader);
    for (int k = 1; k < storers; ++k) helpers.emplace_back(follower);
    bool ok = true;
    for (size_t i = 0; i < bands.size() && ok; ++i) {
        {
            std::unique_lock<std::mutex> lock(m);
            // Band i reuses the buffer of band i - buffers.size(), which must be stored first.
            // With 2 buffers, band 2 waits until stored is 1.
            changed.wait(lock, [&] { return stored + buffers.size() > i; });  // its buffer is free again
        }
        // Runs on the calling thread without the lock, so storing goes on meanwhile.
        ok = fill.producer(bands[i].rows, buffers[i % buffers.size()].data(), raw_stride, fill.user);
        if (ok) {
            std::lock_guard<std::mutex> lock(m);
            produced = i + 1;
            changed.notify_all();
        }
    }
    {
        // Set after a failure as well; otherwise the leader would wait forever and the joins below
        // would hang. The threads use locals of this function, so they must end before it returns.
        std::lock_guard<std::mutex> lock(m);
        finished = true;
        changed.notify_all();
    }
    for (std::thread& t : helpers) t.join();
    return ok;
}

namespace {

[[noreturn]] void transfer_fatal()
{
    print_flushed("nicht implementierte/unterschütze pixel transfer funktion\n");
    std::exit(1);
}

// Copies the overlap of source tile s and destination tile d; both are given in image pixels.
void transfer_tiles(ImageTile* d, ImageTile* s, int x0, int y0, int x1, int y1, int dx, int dy, size_t bpp)
{
    const int ts = s->image->tile_size, td = d->image->tile_size;
    // Both tiles are locked together, so they must be different tiles: in synchronous mode a
    // second lock on one handle is fatal here.
    uint8_t* dd = static_cast<uint8_t*>(pagestore_getmem_or_die(d->handle));
    uint8_t* sd = static_cast<uint8_t*>(pagestore_getmem_or_die(s->handle));
    for (int y = y0; y < y1; ++y) {
        // Each tile's own width is its row stride, which matters for the narrower last column.
        const uint8_t* from = sd + (size_t(y - s->row * ts) * s->width + size_t(x0 - s->column * ts)) * bpp;
        uint8_t* to = dd + (size_t(y + dy - d->row * td) * d->width + size_t(x0 + dx - d->column * td)) * bpp;
        std::memcpy(to, from, size_t(x1 - x0) * bpp);
    }
    pagestore_release(s->handle);
    pagestore_release(d->handle);
}

}  // namespace

// Source pixel (x, y) goes to (x + dx, y + dy). Formats must be equal, as nothing is converted; a
// rectangle outside either image copies nothing.
void tiled_image_transfer_rect(TiledImage* dst, TiledImage* src, int width, int height, int dx, int dy)
{
    PixelTypeCode code = src->pixel_code;
    if (code != dst->pixel_code || (code != pixel_gray8 && code != pixel_rgba8 && code != pixel_rgba16))
        transfer_fatal();
    // The rectangle in source coordinates, clipped to both images.
    int x_begin = std::max(0, -dx), y_begin = std::max(0, -dy);
    // The width counts from source column 0, not from x_begin: width 100 with dx = -10 copies
    // columns 10 to 99 to 0 to 89.
    int x_end = std::min({width, src->width, dst->width - dx});
    int y_end = std::min({height, src->height, dst->height - dy});
    if (x_begin >= x_end || y_begin >= y_end) return;
    const int ts = src->tile_size, td = dst->tile_size;
    const size_t bpp = size_t(src->bytes_per_pixel);
    for (int sy = y_begin / ts; sy <= (y_end - 1) / ts; ++sy) {
        for (int sx = x_begin / ts; sx <= (x_end - 1) / ts; ++sx) {
            int sx0 = std::max(x_begin, sx * ts), sx1 = std::min(x_end, (sx + 1) * ts);
            int sy0 = std::max(y_begin, sy * ts), sy1 = std::min(y_end, (sy + 1) * ts);
            // Clipping made sy0 + dy and sx0 + dx non-negative, so these divisions round down to
            // the right tile.
            for (int ty = (sy0 + dy) / td; ty <= (sy1 - 1 + dy) / td; ++ty) {
                for (int tx = (sx0 + dx) / td; tx <= (sx1 - 1 + dx) / td; ++tx) {
                    // With 256-pixel tiles and dx = 100, source columns 0 to 155 go to target tile
                    // 0 and 156 to 255 to tile 1.
                    int x0 = std::max(sx0, tx * td - dx), x1 = std::min(sx1, (tx + 1) * td - dx);
                    int y0 = std::max(sy0, ty * td - dy), y1 = std::min(sy1, (ty + 1) * td - dy);
                    if (x0 >= x1 || y0 >= y1) continue;
                    transfer_tiles(tiled_image_tile(dst, tx, ty), tiled_image_tile(src, sx, sy), x0, y0, x1, y1, dx, dy,
                                   bpp);
                }
            }
        }
    }
}
