/*
 * Passes numbered blocks of rows from one producer to several consumers through a small ring of
 * buffers. Every participating thread runs the same loop: under one mutex it claims either the
 * next block to produce or a consumer with a block waiting, and it drops the lock while the
 * callback runs. The producer may lead the slowest consumer by no more than the ring's size, which
 * keeps a slot from being refilled while it is still read. With one thread the ring and the
 * locking are bypassed.
 */
#include "engine/cutter/rowpipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Blocks in flight: enough that the reader runs ahead of the slowest consumer for a while.
constexpr int ring_blocks = 8;

class Pipeline {
public:
    Pipeline(int block_count, size_t block_bytes, const RowBlockProducer& produce,
             const std::vector<RowBlockConsumer>& consumers)
        : total_(block_count),
          produce_(produce),
          consumers_(consumers),
          next_(consumers.size(), 0),
          busy_(consumers.size(), false),
          ring_(size_t(std::min(ring_blocks, std::max(block_count, 1)))),
          block_bytes_(block_bytes)
    {
        for (auto& b : ring_) b.resize(block_bytes);
    }

    // Each participating thread runs this until the work is done or has failed.
    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (failed_ || finished()) {
                changed_.notify_all();
                return;
            }
            // Keeps a slot until its slowest reader is done. With 8 slots and the slowest consumer
            // at block 3, blocks 3 to 10 may be held; block 11 would land in slot 3, so it waits
            // until 11 - slowest() drops below 8.
            if (!producing_ && produced_ < total_ && produced_ - slowest() < int(ring_.size())) {
                int index = produced_;
                producing_ = true;
                lock.unlock();
                produce_(index, slot(index));
                lock.lock();
                producing_ = false;
                ++produced_;
                changed_.notify_all();
                continue;
            }
            // The busy flag keeps a consumer on one thread at a time, so it gets its blocks in
            // order although different threads may serve it.
            size_t c = 0;
            while (c < consumers_.size() && (busy_[c] || next_[c] >= produced_)) ++c;
            if (c == consumers_.size()) {
                changed_.wait(lock);
                continue;
            }
            int index = next_[c];
            busy_[c] = true;
            lock.unlock();
            bool ok = consumers_[c](index, slot(index));
            lock.lock();
            busy_[c] = false;
            ++next_[c];
            if (!ok) failed_ = true;
            changed_.notify_all();
        }
    }

    bool failed() const { return failed_; }

private:
    bool finished() const { return consumers_.empty() ? produced_ == total_ : slowest() == total_; }
    // Without consumers the produced count stands in, so the lead is 0 and the producer is not
    // held back.
    int slowest() const { return consumers_.empty() ? produced_ : *std::min_element(next_.begin(), next_.end()); }
    uint8_t* slot(int index) { return ring_[size_t(index) % ring_.size()].data(); }

    const int total_;
    const RowBlockProducer& produce_;
    const std::vector<RowBlockConsumer>& consumers_;
    std::vector<int> next_;
    std::vector<bool> busy_;
    std::vector<std::vector<uint8_t>> ring_;
    size_t block_bytes_;
    int produced_ = 0;
    bool producing_ = false;
    bool failed_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace

bool run_row_pipeline(int threads, int block_count, size_t block_bytes, const RowBlockProducer& produce,
                      const std::vector<RowBlockConsumer>& consumers)
{
    if (threads <= 1) {
        std::vector<uint8_t> block(block_bytes);
        for (int b = 0; b < block_count; ++b) {
            produce(b, block.data());
            for (const RowBlockConsumer& c : consumers)
                if (!c(b, block.data())) return false;
        }
        return true;
    }
    Pipeline pipeline(block_count, block_bytes, produce, consumers);
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) helpers.emplace_back([&] { pipeline.work(); });
    pipeline.work();
    for (std::thread& t : helpers) t.join();
    return !pipeline.failed();
}

int image_thread_count()
{
    if (const char* env = std::getenv("TILEMILL_THREADS")) {
        int n = std::atoi(env);
        if (n >= 1) return std::min(n, 64);
    }
    // The standard lets this return 0 when the number is not known; the clamp turns that into 1.
    unsigned hw = std::thread::hardware_concurrency();
    return int(std::clamp(hw, 1u, 16u));
}
