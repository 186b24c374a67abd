// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Stats.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// Lateness of a 10 ms timer on the window thread while load runs for
// duration, p99, in ms.
template <class Load>
double TimerLatenessP99(Load load, std::chrono::milliseconds duration)
{
    std::vector<double> lateness;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateness.push_back(std::max(0.0, double(now - last) / 1e6 - 10.0));
        last = now;
    });
    clock.start();
    timer.start(10);
    load(duration);
    return Percentile(lateness, 99);
}

} // namespace bench
