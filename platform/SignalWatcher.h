// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace platform {

// Turns SIGINT and SIGTERM into Stop and SIGUSR1 into Report, delivered on
// the event loop: a signal handler may only write to a pipe, so it does, and
// the loop reads the pipe.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    SignalWatcher();
    ~SignalWatcher() override;

signals:
    void Stop();
    void Report();

private:
    void Drain();

    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace platform
