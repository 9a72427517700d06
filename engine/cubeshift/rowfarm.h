// Rendering rows in runs of neighbours, and ahead on other threads: the RenderPool's helpers and the
// reading thread all render a face stream's next runs into its RowFarm's window of slots, and the
// reader takes the rows strictly in order, so nothing downstream can tell how many threads rendered.
// With a pool, rows only read a pinned panorama or a tile window; without one, the reader renders
// every run itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct FaceRender;
class RowFarm;

class RenderPool {
public:
    explicit RenderPool(int helpers);
    ~RenderPool();  // stops and joins the helpers; every farm must be gone
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    int helpers() const { return int(threads_.size()); }
    // Runs of rows each farm may have in flight: enough for every thread to have one when `streams`
    // farms are rendered at once, and a few more; fewer keep fewer tiles of a large panorama locked.
    void set_streams(int streams) { streams_ = streams > 0 ? streams : 1; }
    int runs_per_farm() const;
    void add(RowFarm* farm);
    // Returns once no helper renders for the farm any more.
    void remove(RowFarm* farm);
    // New work may be there (a farm was added or a window moved on).
    void poke();

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable idle_;  // a helper finished a run
    struct Entry {
        RowFarm* farm;
        int busy;  // helpers rendering for it now
    };
    std::vector<Entry> farms_;
    int streams_ = 1;
    bool stop_ = false;
    std::atomic<uint32_t> epoch_{0};
    std::vector<std::thread> threads_;
};

class RowFarm {
public:
    // The rows 0..rows-1 of f, which must stay unchanged while the farm lives; pool may be null.
    RowFarm(RenderPool* pool, const FaceRender* f, int rows);
    ~RowFarm();
    RowFarm(const RowFarm&) = delete;
    RowFarm& operator=(const RowFarm&) = delete;

    // Row r (the next one in order), rendered by whichever thread got to it; valid until release(r).
    const uint8_t* take(int r);
    void release(int r);
    // Claims and renders the next run of rows if the window has room for it; false when there is
    // nothing to do.
    bool render_one();
    // The part of the rows claimed so far, 0..1.
    double share_claimed() const;

private:
    struct Slot {
        std::vector<uint8_t> row;
        std::vector<int32_t> xf, yf;
        std::atomic<int> ready{-1};  // the row the slot holds once it is rendered
    };
    // Rows are claimed in runs: one thread renders neighbouring rows, whose pixels come from nearly
    // the same part of the panorama, while it still has them in its cache (and samples them down the
    // columns where it can).
    static constexpr int run = 16;

    RenderPool* pool_;
    const FaceRender* render_;
    int rows_;
    int window_;  // rows in flight: room for a run of every thread and a few more
    std::unique_ptr<Slot[]> slots_;
    std::atomic<int> next_{0};      // the first row of the next run to claim
    std::atomic<int> consumed_{0};  // rows released by the reader
};
