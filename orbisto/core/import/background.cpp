#include "orbisto/core/import/background.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

BackgroundTask::BackgroundTask(std::function<void()> work) : thread_(QThread::create(std::move(work)))
{
    thread_->start();
}

BackgroundTask::~BackgroundTask()
{
    thread_->wait();
}

void BackgroundTask::wait()
{
    if (thread_->isFinished()) return;
    if (!QCoreApplication::instance()) {  // no event loop to turn
        thread_->wait();
        return;
    }
    QEventLoop loop;
    QObject::connect(thread_.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // finished() may have been emitted before the connection while isFinished() was still false:
    // a slow poll ends the wait then.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (thread_->isFinished()) loop.quit();
    });
    poll.start(25);
    if (!thread_->isFinished()) loop.exec();
}

void runInParallel(const QList<std::function<void()>>& works)
{
    std::vector<std::unique_ptr<BackgroundTask>> tasks;
    for (const auto& work : works) tasks.push_back(std::make_unique<BackgroundTask>(work));
    for (auto& task : tasks) task->wait();
}
