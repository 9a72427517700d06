// The busy ticker: while started it sweeps the status-bar gauge from 0 to 99 every half second;
// stopping it runs the end handler, which sets the gauge back to 0. UI thread only.
#pragma once

#include "orbisto/core/shell/projectopen.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class BusyTicker : public QObject {
    Q_OBJECT
public:
    explicit BusyTicker(QObject* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }

signals:
    void gauge(int position);
    void finished();  // the end handler: connected to setting the gauge to 0

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    BusyTickerCounter counter_;
};
