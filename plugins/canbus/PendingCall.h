// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Expected.h"

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace canbus {

// A call that may block (a configuration exchange), run on a thread of Qt's
// global pool so that the device's thread waits for nothing. Its outcome is
// handed over to done on receiver's thread, unless the device took it with
// Wait or let go of it with Cancel first.
class PendingCall : public std::enable_shared_from_this<PendingCall> {
public:
    using Call = std::function<platform::Expected<void>()>;
    using Done = std::function<void(const platform::Expected<void> &)>;

    static std::shared_ptr<PendingCall> Start(Call call, QObject *receiver, Done done);
    PendingCall(QObject *receiver, Done done) : receiver(receiver), done(std::move(done)) {}

    // From receiver's thread: waits for the outcome and takes it, so that
    // done is not called.
    platform::Expected<void> Wait();
    // From receiver's thread, before receiver goes: done is not called.
    void Cancel();

private:
    void Finish(platform::Expected<void> outcome);
    void HandOver();

    std::mutex mutex;
    std::condition_variable finished;
    std::optional<platform::Expected<void>> result;
    QObject *receiver;
    Done done;
};

} // namespace canbus
