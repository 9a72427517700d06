// Runs batches of independent tasks on a few persistent threads (the caller's thread helps).
// One batch at a time: run() returns when every task of the batch has finished.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TaskRunner {
public:
    // threads counts the caller: 1 runs every task on the caller's thread.
    explicit TaskRunner(int threads);
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    void run(const std::vector<std::function<void()>>& tasks);

private:
    void work();
    bool take_and_run(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::vector<std::function<void()>>* batch_ = nullptr;
    size_t next_ = 0, finished_ = 0;
    unsigned generation_ = 0;
    bool stopping_ = false;
};

// Threads for image work: TILEMILL_THREADS when set (1 forces single-threaded work), else up to 2.
int image_thread_count();
