// Picture work of an import on threads of its own, so that the window's event loop keeps turning
// while a 100-megapixel photo is decoded, and so that it overlaps with a tool run. The work must
// not touch the caller's objects other than through what it captures. UI thread.
#pragma once

#include <QList>
#include <functional>
#include <memory>

class QThread;

class BackgroundTask {
public:
    // Starts work at once.
    explicit BackgroundTask(std::function<void()> work);
    // Waits for the work (without turning the event loop) when wait() was not called.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Returns when the work is done; the caller's event loop turns meanwhile.
    void wait();

private:
    std::unique_ptr<QThread> thread_;
};

// Runs each work on a thread of its own and returns when all are done, the event loop turning.
void runInParallel(const QList<std::function<void()>>& works);
