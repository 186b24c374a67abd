// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Expected.h"
#include "LogReader.h"
#include "MessageTable.h"
#include "PlotFeed.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace scope {

// The points of plotted signals, by series, as a log gives them.
struct PointLists {
    std::unordered_map<int, std::vector<Point>> points;
    void Append(int series, std::int64_t timeNs, double value) { points[series].push_back({timeNs, value}); }
    void AppendGap(int series, std::int64_t timeNs) { points[series].push_back({timeNs, GapValue()}); }
    void AppendMissing(int series, std::int64_t timeNs) { points[series].push_back({timeNs, MissingValue()}); }
};

// What reading a log gave: its messages, the points of the signals asked
// for, the frames it passed over (of interfaces other than can0 and can1,
// CAN FD frames, error frames: the table holds classic frames of the two
// channels) and the lines or objects it could not read.
struct LoadedLog {
    std::unique_ptr<MessageTable> table;
    PointLists plotted;
    std::uint64_t otherFrames = 0;
    std::uint64_t fdFrames = 0;
    std::uint64_t errorFrames = 0;
    bool binary = false; // BLF: skips are at offsets, not lines
    std::uint64_t skipCount = 0;
    std::vector<logs::Skip> skips; // the first ones, FILE:LINE or FILE:OFFSET
};

// Reads a log of any format corvane reads (told by its content) on a
// thread of its own into a new MessageTable, decoded by the channels'
// decoders, frame by frame, so that a log of any size costs only what the
// table keeps. A line or object that cannot be read is skipped and counted;
// nothing of a log that cannot be opened, holds no frame that could be read,
// or is cancelled is handed over.
class LogLoad {
public:
    // done runs on the reading thread once the result is there; the
    // decoders must outlive the load. feed names the rows whose signals are
    // plotted, as a table read from this log with these decoders numbers
    // them.
    LogLoad(QString path, const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1, PlotFeed feed,
            std::function<void()> done);
    // Cancels and waits for the thread.
    ~LogLoad();
    LogLoad(const LogLoad &) = delete;
    LogLoad &operator=(const LogLoad &) = delete;

    std::uint64_t FileSize() const { return fileSize; }
    std::uint64_t BytesRead() const { return bytesRead.load(std::memory_order_relaxed); }
    void Cancel() { cancelled = true; }
    bool Cancelled() const { return cancelled; }

    // Once done has run: the log, or why it could not be read ("FILE:
    // reason", "FILE:LINE: reason"); a cancelled load fails with an empty
    // message.
    platform::Expected<LoadedLog> &Result() { return result; }

private:
    void Run(const QString &path, const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1);

    PlotFeed feed;
    std::uint64_t fileSize = 0;
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<bool> cancelled{false};
    platform::Expected<LoadedLog> result{platform::Failure{}};
    std::function<void()> done;
    std::thread thread;
};

} // namespace scope
