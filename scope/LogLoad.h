// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Expected.h"
#include "MessageTable.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace scope {

// What reading a log gave: its messages, and the frames of interfaces other
// than can0 and can1, which are not shown.
struct LoadedLog {
    std::unique_ptr<MessageTable> table;
    std::uint64_t otherFrames = 0;
};

// Reads a candump log on a thread of its own into a new MessageTable,
// decoded by the channels' decoders, line by line, so that a log of any
// size costs only what the table keeps. Nothing of a log that fails to
// parse or is cancelled is handed over.
class LogLoad {
public:
    // done runs on the reading thread once the result is there; the
    // decoders must outlive the load.
    LogLoad(QString path, const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1, std::function<void()> done);
    // Cancels and waits for the thread.
    ~LogLoad();
    LogLoad(const LogLoad &) = delete;
    LogLoad &operator=(const LogLoad &) = delete;

    std::uint64_t FileSize() const { return fileSize; }
    std::uint64_t BytesRead() const { return bytesRead.load(std::memory_order_relaxed); }
    void Cancel() { cancelled = true; }
    bool Cancelled() const { return cancelled; }

    // Once done has run: the log, or why it could not be read ("FILE:LINE:
    // reason"); a cancelled load fails with an empty message.
    platform::Expected<LoadedLog> &Result() { return result; }

private:
    void Run(const QString &path, const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1);

    std::uint64_t fileSize = 0;
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<bool> cancelled{false};
    platform::Expected<LoadedLog> result{platform::Failure{}};
    std::function<void()> done;
    std::thread thread;
};

} // namespace scope
