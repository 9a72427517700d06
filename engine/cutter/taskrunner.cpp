/*
 * Shares one batch between the calling thread and the workers: run() publishes a pointer to the
 * caller's vector, and threads claim indexes from next_ until none is left. mutex_ guards the
 * batch pointer and the counters but is dropped while a task runs. The caller waits on finished_,
 * not next_, since claimed tasks may still be running elsewhere.
 */
#include "engine/cutter/taskrunner.h"

#include <algorithm>
#include <cstdlib>

TaskRunner::TaskRunner(int threads)
{
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TaskRunner::~TaskRunner()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

bool TaskRunner::take_and_run(std::unique_lock<std::mutex>& lock)
{
    if (!batch_ || next_ >= batch_->size()) return false;
    const std::function<void()>& task = (*batch_)[next_++];
    lock.unlock();
    task();
    lock.lock();
    if (++finished_ == batch_->size()) done_.notify_all();
    return true;
}

void TaskRunner::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A worker that first gets the lock after a batch was posted counts it as seen and sleeps; the
    // caller drains that batch regardless.
    unsigned seen = generation_;
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        while (take_and_run(lock)) {
        }
    }
}

void TaskRunner::run(const std::vector<std::function<void()>>& tasks)
{
    if (tasks.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    batch_ = &tasks;
    next_ = finished_ = 0;
    ++generation_;
    wake_.notify_all();
    while (take_and_run(lock)) {
    }
    done_.wait(lock, [&] { return finished_ == tasks.size(); });
    batch_ = nullptr;
}

int image_thread_count()
{
    if (const char* env = std::getenv("TILEMILL_THREADS")) {
        int n = std::atoi(env);
        if (n >= 1) return std::min(n, 64);
    }
    unsigned hw = std::thread::hardware_concurrency();
    return int(std::clamp(hw, 1u, 2u));
}
