// SPDX-License-Identifier: GPL-3.0-or-later
#include "PendingCall.h"

#include <QThreadPool>

namespace canbus {

namespace {

// Held while a task is built and handed to the pool, and taken by the task
// before it looks at what it holds: the pool's own lock does the same, but
// inside Qt, where ThreadSanitizer cannot see it.
std::mutex handingOver;

} // namespace

std::shared_ptr<PendingCall> PendingCall::Start(Call call, QObject *receiver, Done done)
{
    const std::lock_guard<std::mutex> lock(handingOver);
    auto pending = std::make_shared<PendingCall>(receiver, std::move(done));
    // The application waits for the pool when it ends.
    QThreadPool::globalInstance()->start([pending, call = std::move(call)] {
        { const std::lock_guard<std::mutex> handedOver(handingOver); }
        pending->Finish(call());
    });
    return pending;
}

void PendingCall::Finish(platform::Expected<void> outcome)
{
    const std::lock_guard<std::mutex> lock(mutex);
    result = std::move(outcome);
    finished.notify_all();
    // Under the lock: Cancel, which comes before the receiver goes, cannot
    // pass this while it posts.
    if (receiver)
        QMetaObject::invokeMethod(receiver, [self = shared_from_this()] { self->HandOver(); }, Qt::QueuedConnection);
}

void PendingCall::HandOver()
{
    Done taken;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!receiver)
            return;
        receiver = nullptr;
        taken = std::move(done);
    }
    taken(*result);
}

platform::Expected<void> PendingCall::Wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return result.has_value(); });
    receiver = nullptr;
    done = {};
    return *result;
}

void PendingCall::Cancel()
{
    const std::lock_guard<std::mutex> lock(mutex);
    receiver = nullptr;
    done = {};
}

} // namespace canbus
