// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace lite {

// Received records on their way from the receive thread to the window
// thread, in arrival order. The receive thread never waits for the window
// thread: a push only takes the lock for a copy.
class RecordQueue {
public:
    // Adds size bytes of whole records. True when the queue was empty, that
    // is when the window thread has to be told.
    bool Push(const std::uint8_t *data, std::size_t size)
    {
        const std::lock_guard<std::mutex> hold(lock);
        const bool wasEmpty = bytes.empty();
        bytes.insert(bytes.end(), data, data + size);
        return wasEmpty;
    }

    // Everything queued so far; the queue is empty afterwards.
    std::vector<std::uint8_t> TakeAll()
    {
        std::vector<std::uint8_t> taken;
        const std::lock_guard<std::mutex> hold(lock);
        taken.swap(bytes);
        return taken;
    }

private:
    std::mutex lock;
    std::vector<std::uint8_t> bytes;
};

} // namespace lite
