// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcFiles.h"
#include "DumpFormat.h"
#include "FrameSelection.h"
#include "RecordQueue.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cli {

// The writer thread of a dump: takes the records off the queue, keeps the
// frames the selection passes, formats them and writes them to a file
// descriptor in large blocks, until the queue is closed and empty.
class DumpWriter {
public:
    // limit: frames to write, 0 for no end. done is called on the writer's
    // thread once the limit is reached or a write failed; later frames are
    // taken off the queue and dropped. With decoding, each line is followed
    // by the frame's message and signals, as decode writes them.
    DumpWriter(RecordQueue &queue, int fd, DumpFormat format, FrameSelection selection,
               long long limit, std::function<void()> done, const DbcFiles *decoding = nullptr);
    // Waits for the thread, which ends once the queue is closed and empty.
    void Wait();
    ~DumpWriter() { Wait(); }

    DumpWriter(const DumpWriter &) = delete;
    DumpWriter &operator=(const DumpWriter &) = delete;

    long long Written() const { return written.load(std::memory_order_relaxed); }
    // platform::SteadyNs() when the last selected frame was taken; 0 before the first.
    std::int64_t LastFrameNs() const { return lastFrameNs.load(std::memory_order_relaxed); }
    // Why a write failed; empty while none did.
    QString Failure() const;

private:
    void Run(RecordQueue &queue, int fd, const std::function<void()> &done);
    // Writes size bytes; false when the system refused them.
    bool Flush(int fd, const char *data, std::size_t size);
    // The decoded line of a frame at out[used], out grown where it needs;
    // returns the chars written.
    std::size_t WriteDecoded(std::vector<char> &out, std::size_t used, int channel,
                             const protocol::BusFrame &frame, std::int64_t arrivedNs);

    DumpFormat format;
    const FrameSelection selection;
    const DbcFiles *const decoding;
    std::vector<dbc::DecodedSignal> signalValues; // the writer thread's, reused
    std::string decodedText;
    const long long limit;
    std::atomic<long long> written{0};
    std::atomic<std::int64_t> lastFrameNs{0};
    mutable std::mutex failureMutex;
    QString failure;
    std::thread thread;
};

} // namespace cli
