// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcFiles.h"
#include "DumpFormat.h"
#include "DumpLog.h"
#include "FrameSelection.h"
#include "LogFiles.h"
#include "RecordQueue.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cli {

// The writer thread of a dump: takes the records off the queue, keeps the
// frames the selection passes, formats them and writes them to the output
// in large blocks of whole lines, cut into its files where it says, until
// the queue is closed and empty.
class DumpWriter {
public:
    // names: the interface name of each gateway's channel, at its
    // protocol::ChannelIndex. limit: frames to write, 0 for no end. done is
    // called on the writer's thread once the limit is reached or a write
    // failed; later frames are taken off the queue and dropped. With
    // decoding, each line is followed by the frame's message and signals, as
    // decode writes them. With log, the frames go to it (a log of another
    // format than candump, in output's files) rather than as lines.
    DumpWriter(traffic::RecordQueue &queue, LogFiles &output, DumpFormat format, std::vector<std::string> names,
               FrameSelection selection, long long limit, std::function<void()> done,
               const DbcFiles *decoding = nullptr, DumpLog *log = nullptr);
    // Waits for the thread, which ends once the queue is closed and empty.
    void Wait();
    ~DumpWriter() { Wait(); }

    DumpWriter(const DumpWriter &) = delete;
    DumpWriter &operator=(const DumpWriter &) = delete;

    // Frames written, in all and of the channel at a protocol::ChannelIndex.
    long long Written() const { return written.load(std::memory_order_relaxed); }
    long long Written(std::size_t source) const { return writtenOf[source].load(std::memory_order_relaxed); }
    // platform::SteadyNs() when the last selected frame was taken; 0 before the first.
    std::int64_t LastFrameNs() const { return lastFrameNs.load(std::memory_order_relaxed); }
    // What failed, naming the file; empty while nothing did.
    QString Failure() const;

private:
    void Run(traffic::RecordQueue &queue, LogFiles &output, const std::function<void()> &done);
    // Writes size bytes of out, and counts their frames as written.
    void Flush(LogFiles &output, const char *data, std::size_t size);
    // Counts the frames that wait as written.
    void Count();
    // The decoded line of a frame at out[used], out grown where it needs;
    // returns the chars written.
    std::size_t WriteDecoded(std::vector<char> &out, std::size_t used, const std::string &name,
                             const protocol::BusFrame &frame, std::int64_t arrivedNs);

    DumpFormat format;
    const std::vector<std::string> names;
    const FrameSelection selection;
    const DbcFiles *const decoding;
    DumpLog *const log;
    std::vector<dbc::DecodedSignal> signalValues; // the writer thread's, reused
    std::string decodedText;
    std::vector<long long> pending; // frames of each channel in the block, not written yet
    const long long limit;
    std::atomic<long long> written{0};
    std::unique_ptr<std::atomic<long long>[]> writtenOf;
    std::atomic<std::int64_t> lastFrameNs{0};
    mutable std::mutex failureMutex;
    QString failure;
    std::thread thread;
};

} // namespace cli
