/*
 * Shares the rendering of rows between the reading thread and one helper thread. Both claim runs
 * by advancing next_, render them into a ring of slots and publish each row through its slot's
 * ready number. release() moves consumed_ on, which frees slots for later runs, and the helper
 * sleeps on epoch_ when a pass over the farms finds no work.
 */
#include "engine/cubeshift/rowfarm.h"

#include "engine/cubeshift/render.h"

#include <algorithm>

RenderPool::RenderPool() : thread_(&RenderPool::loop, this) {}

RenderPool::~RenderPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    poke();
    thread_.join();
}

void RenderPool::add(RowFarm* farm)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        farms_.push_back(farm);
    }
    poke();
}

void RenderPool::remove(RowFarm* farm)
{
    std::lock_guard<std::mutex> lock(mutex_);
    farms_.erase(std::remove(farms_.begin(), farms_.end(), farm), farms_.end());
}

void RenderPool::poke()
{
    epoch_.fetch_add(1);
    epoch_.notify_one();
}

void RenderPool::loop()
{
    for (;;) {
        // Read before the scan: a poke during the scan changes epoch_, so the wait below returns
        // at once instead of missing it.
        uint32_t seen = epoch_.load();
        bool worked = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            for (RowFarm* farm : farms_) {
                if (farm->render_one()) {
                    worked = true;
                    break;
                }
            }
        }
        if (!worked) epoch_.wait(seen);
    }
}

RowFarm::RowFarm(RenderPool* pool, const FaceRender* f, int rows)
    : pool_(pool), render_(f), rows_(rows), slots_(new Slot[window])
{
    const size_t width = size_t(f->camera.width);
    for (int i = 0; i < window; ++i) {
        slots_[i].row.resize(width * size_t(rgb_pixel_bytes(f->image)));
        slots_[i].xf.resize(width);
        slots_[i].yf.resize(width);
    }
    // Last, because the helper may call render_one() at once and needs the slots sized.
    if (pool_) pool_->add(this);
}

RowFarm::~RowFarm()
{
    if (pool_) pool_->remove(this);
}

bool RowFarm::render_one()
{
    int first = next_.load();
    do {
        // With nothing released, the runs at 0, 16, 32 and 48 can be claimed; the one at 64 must
        // wait until consumed_ is 16. A failed exchange reloads first, so both limits are tested
        // again.
        if (first >= rows_ || first + run > consumed_.load() + window) return false;
    } while (!next_.compare_exchange_weak(first, first + run));
    const int count = std::min(run, rows_ - first);
    int32_t* xf[run];
    int32_t* yf[run];
    uint8_t* out[run];
    for (int i = 0; i < count; ++i) {
        Slot& s = slots_[(first + i) % window];
        xf[i] = s.xf.data();
        yf[i] = s.yf.data();
        out[i] = s.row.data();
    }
    face_render_rows_into(*render_, first, count, xf, yf, out);
    for (int i = 0; i < count; ++i) {
        Slot& s = slots_[(first + i) % window];
        s.ready.store(first + i);
        s.ready.notify_all();
    }
    return true;
}

const uint8_t* RowFarm::take(int r)
{
    Slot& s = slots_[r % window];
    for (;;) {
        int ready = s.ready.load();
        if (ready == r) return s.row.data();
        if (render_one()) continue;
        // Nothing was left to claim, so the helper already has row r's run and will change ready
        // when it is done.
        s.ready.wait(ready);
    }
}

void RowFarm::release(int r)
{
    consumed_.store(r + 1);
    // Runs are claimed whole: only the release that completes one makes room for the helper.
    if (pool_ && (r + 1) % run == 0) pool_->poke();
}
