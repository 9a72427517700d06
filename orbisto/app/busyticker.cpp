#include "orbisto/app/busyticker.h"

BusyTicker::BusyTicker(QObject* parent) : QObject(parent)
{
    // The counter moves once per millisecond; the gauge needs no more than a frame's refresh.
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, &BusyTicker::tick);
}

void BusyTicker::start()
{
    if (timer_.isActive()) return;
    counter_.reset();
    clock_.start();
    last_ = 0;
    timer_.start();
}

void BusyTicker::stop()
{
    if (!timer_.isActive()) return;
    timer_.stop();
    emit finished();
}

void BusyTicker::tick()
{
    const qint64 now = clock_.elapsed();
    emit gauge(counter_.advance(now - last_));
    last_ = now;
}
