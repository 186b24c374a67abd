// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace platform {

// Items on their way from one thread to another, gathered in a container
// (clear, empty, swap). The giving thread only appends, and wakes the taking
// thread only when it has gone to rest: the first item after a quiet spell
// wakes it at once, while a flood costs no wake at all, as the taker keeps
// taking until it finds nothing.
template <class Items>
class Handoff {
public:
    // wake runs on the giving thread; it must hand the work to the taking
    // thread and return.
    explicit Handoff(std::function<void()> wake) : wake(std::move(wake)) {}

    // add(pending) appends to what waits, under the lock.
    template <class Add>
    void Give(Add &&add)
    {
        bool first = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            add(pending);
            first = !awake && !pending.empty();
            awake = awake || first;
        }
        if (first)
            wake();
    }

    // Everything given since the last call, in order, into items (whose old
    // content goes and whose buffer is reused). False when there was nothing:
    // the taker is at rest then, and the next Give wakes it.
    bool Take(Items &items)
    {
        items.clear();
        const std::lock_guard<std::mutex> lock(mutex);
        items.swap(pending);
        awake = !items.empty();
        return awake;
    }

private:
    const std::function<void()> wake;
    std::mutex mutex;
    Items pending;
    bool awake = false;
};

} // namespace platform
