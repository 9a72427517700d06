/*
 * Spreads the rendering of rows over the pool's helpers and the reading thread, while the reader
 * still gets its rows in order. A farm claims a run by moving next_ forward, renders it into its
 * ring of slots and marks each slot with its row number. The reader waits for that mark in take,
 * and release moves consumed_ on to make room for another run. The pool's mutex guards the farm
 * list and busy counts, not the rendering.
 */
#include "engine/cubeshift/rowfarm.h"

#include "engine/cubeshift/render.h"

#include <algorithm>

RenderPool::RenderPool(int helpers)
{
    for (int i = 0; i < helpers; ++i) threads_.emplace_back(&RenderPool::loop, this);
}

RenderPool::~RenderPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    epoch_.fetch_add(1);
    epoch_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void RenderPool::add(RowFarm* farm)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        farms_.push_back({farm, 0});
    }
    poke();
}

void RenderPool::remove(RowFarm* farm)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto at = [&] {
        return std::find_if(farms_.begin(), farms_.end(), [&](const Entry& e) { return e.farm == farm; });
    };
    // The wait drops the lock and farms_ may shift meanwhile, so the entry is looked up afresh
    // each time. After the erase, a helper that still has the farm in its sorted list finds no
    // entry and skips it.
    idle_.wait(lock, [&] { return at() == farms_.end() || at()->busy == 0; });
    if (at() != farms_.end()) farms_.erase(at());
}

int RenderPool::runs_per_farm() const
{
    // 7 helpers and 3 streams give 7 / 3 + 2 = 4 runs, a window of 64 rows.
    return std::clamp(helpers() / streams_ + 2, 2, 12);
}

void RenderPool::poke()
{
    epoch_.fetch_add(1);
    epoch_.notify_all();
}

void RenderPool::loop()
{
    std::vector<std::pair<double, RowFarm*>> order;
    for (;;) {
        // Read before the farms are looked at: a poke during the scan changes epoch_, so the wait
        // below returns at once.
        const uint32_t seen = epoch_.load();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            order.clear();
            for (const Entry& e : farms_) order.push_back({e.farm->share_claimed(), e.farm});
        }
        // The farm furthest behind first: faces whose rows cost more get more of the helpers, and
        // the faces side by side end together (each one's coding is a single thread's work).
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        bool worked = false;
        for (const auto& [share, farm] : order) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_) return;
                auto e = std::find_if(farms_.begin(), farms_.end(), [&](const Entry& x) { return x.farm == farm; });
                if (e == farms_.end()) continue;
                // A busy count above zero holds up remove, and so the farm's destructor, while the
                // run is rendered without the lock.
                e->busy++;
            }
            worked = farm->render_one();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (Entry& e : farms_)
                    if (e.farm == farm) e.busy--;
            }
            idle_.notify_all();
            if (worked) break;
        }
        if (!worked) epoch_.wait(seen);
    }
}

RowFarm::RowFarm(RenderPool* pool, const FaceRender* f, int rows)
    : pool_(pool), render_(f), rows_(rows), window_(run * (pool ? pool->runs_per_farm() : 1))
{
    slots_.reset(new Slot[size_t(window_)]);
    const size_t width = size_t(f->camera.width);
    for (int i = 0; i < window_; ++i) {
        slots_[i].row.resize(width * size_t(rgb_pixel_bytes(f->image)));
        slots_[i].xf.resize(width);
        slots_[i].yf.resize(width);
    }
    // Comes last because helpers may write to the slots as soon as the farm is listed.
    if (pool_) pool_->add(this);
}

RowFarm::~RowFarm()
{
    if (pool_) pool_->remove(this);
}

double RowFarm::share_claimed() const
{
    return rows_ > 0 ? double(std::min(next_.load(), rows_)) / rows_ : 1.0;
}

bool RowFarm::render_one()
{
    int first = next_.load();
    do {
        // Keeps a slot's old row until it is released: with a window of 64 and 10 rows consumed,
        // the run from 48 fits (64 <= 74), but the run from 64 must wait until 16 are consumed.
        if (first >= rows_ || first + run > consumed_.load() + window_) return false;
    } while (!next_.compare_exchange_weak(first, first + run));
    const int count = std::min(run, rows_ - first);
    int32_t* xf[run];
    int32_t* yf[run];
    uint8_t* out[run];
    for (int i = 0; i < count; ++i) {
        Slot& s = slots_[(first + i) % window_];
        xf[i] = s.xf.data();
        yf[i] = s.yf.data();
        out[i] = s.row.data();
    }
    face_render_rows_into(*render_, first, count, xf, yf, out);
    for (int i = 0; i < count; ++i) {
        Slot& s = slots_[(first + i) % window_];
        s.ready.store(first + i);
        s.ready.notify_all();
    }
    return true;
}

const uint8_t* RowFarm::take(int r)
{
    Slot& s = slots_[r % window_];
    for (;;) {
        int ready = s.ready.load();
        if (ready == r) return s.row.data();
        // With all earlier rows released, row r fits the window, so false means another thread has
        // claimed it and will set ready.
        if (render_one()) continue;
        s.ready.wait(ready);
    }
}

void RowFarm::release(int r)
{
    consumed_.store(r + 1);
    // Runs are claimed whole: only the release that completes one makes room for the helpers.
    if (pool_ && (r + 1) % run == 0) pool_->poke();
}
