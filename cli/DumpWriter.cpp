// SPDX-License-Identifier: GPL-3.0-or-later
#include "DumpWriter.h"

#include "ChannelIdentity.h"
#include "Errors.h"
#include "SignalFormat.h"
#include "SteadyClock.h"

#include <cstring>
#include <pthread.h>

namespace cli {
namespace {

// What the writer gathers before one write: large enough that the system
// call costs little per line.
constexpr std::size_t BlockBytes = 1 << 20;

} // namespace

DumpWriter::DumpWriter(traffic::RecordQueue &queue, LogFiles &output, DumpFormat format, std::vector<std::string> names,
                       FrameSelection selection, long long limit, std::function<void()> done,
                       const DbcFiles *decoding, DumpLog *log)
    : format(format), names(std::move(names)), selection(std::move(selection)), decoding(decoding), log(log),
      pending(this->names.size(), 0), limit(limit),
      writtenOf(std::make_unique<std::atomic<long long>[]>(this->names.size())),
      thread([this, &queue, &output, done = std::move(done)] { Run(queue, output, done); })
{
}

void DumpWriter::Wait()
{
    if (thread.joinable())
        thread.join();
}

QString DumpWriter::Failure() const
{
    std::lock_guard lock(failureMutex);
    return failure;
}

void DumpWriter::Flush(LogFiles &output, const char *data, std::size_t size)
{
    output.Write(data, size);
    Count();
}

void DumpWriter::Count()
{
    long long frames = 0;
    for (std::size_t source = 0; source < pending.size(); ++source) {
        if (pending[source] != 0)
            writtenOf[source].fetch_add(pending[source], std::memory_order_relaxed);
        frames += pending[source];
        pending[source] = 0;
    }
    written.fetch_add(frames, std::memory_order_relaxed);
}

std::size_t DumpWriter::WriteDecoded(std::vector<char> &out, std::size_t used, const std::string &name,
                                     const protocol::BusFrame &frame, std::int64_t arrivedNs)
{
    char line[DumpFormat::MaxLineChars];
    const std::size_t length = format.Line(line, name, frame, arrivedNs);
    const dbc::FrameDecoder *decoder = decoding->For(name);
    const dbc::Message *message = decoder && !frame.remote ? decoder->Find(frame.id, frame.extended) : nullptr;
    signalValues.clear();
    if (message)
        decoder->Decode(*message, frame.data.data(), frame.DataBytes(), signalValues);
    decodedText.clear();
    AppendText(decodedText, std::string_view(line, length - 1),
               DecodedFrame{{}, name.c_str(), frame, nullptr, false, message, signalValues});
    if (used + decodedText.size() > out.size())
        out.resize(used + decodedText.size());
    std::memcpy(out.data() + used, decodedText.data(), decodedText.size());
    return decodedText.size();
}

void DumpWriter::Run(traffic::RecordQueue &queue, LogFiles &output, const std::function<void()> &done)
{
    pthread_setname_np(pthread_self(), "writer");
    std::vector<std::uint8_t> taken;
    std::vector<char> out(BlockBytes + DumpFormat::MaxLineChars);
    std::size_t used = 0;
    bool writing = true;
    long long count = 0;
    const auto fail = [&](const protocol::Error &error) {
        std::lock_guard lock(failureMutex);
        failure = error.Message;
    };
    // A log that holds frames back is woken to flush them in time.
    const auto take = [&] { return log ? queue.TakeUntil(taken, log->FlushDue()) : queue.Take(taken); };
    while (take()) {
        if (!writing)
            continue;
        const long long before = count;
        try {
            traffic::RecordQueue::ForEachRun(taken, [&](std::size_t gateway, int channel, const std::uint8_t *records,
                                               std::size_t runLength, std::int64_t arrivedNs) {
                const std::size_t source = protocol::ChannelIndex(gateway, channel);
                const std::string &name = names[source];
                for (std::size_t i = 0; i < runLength && writing; ++i) {
                    const protocol::BusFrame frame = protocol::FromRecord(records + i * protocol::FrameSize);
                    if (!selection.Accepts(gateway, channel, frame))
                        continue;
                    ++count;
                    if (log) {
                        log->Write(name, frame, arrivedNs);
                        if (log->Drained())
                            Count();
                        ++pending[source];
                    } else {
                        const std::size_t length = decoding ? WriteDecoded(out, used, name, frame, arrivedNs)
                                                             : format.Line(out.data() + used, name, frame, arrivedNs);
                        // A line that opens the next file leaves the lines
                        // before it whole in this one.
                        if (output.CutBefore(used, length, arrivedNs)) {
                            Flush(output, out.data(), used);
                            output.Cut();
                            std::memmove(out.data(), out.data() + used, length);
                            used = 0;
                        }
                        used += length;
                        ++pending[source];
                        if (used >= BlockBytes) {
                            Flush(output, out.data(), used);
                            used = 0;
                        }
                    }
                    if (limit != 0 && count == limit)
                        writing = false;
                }
            });
            // What was taken together goes out together, so that a quiet bus
            // shows each frame at once.
            if (log) {
                log->Flush();
                if (log->Drained())
                    Count();
            } else if (used != 0) {
                Flush(output, out.data(), used);
            }
        } catch (const protocol::Error &error) {
            fail(error);
            writing = false;
        }
        used = 0;
        if (count != before)
            lastFrameNs.store(platform::SteadyNs(), std::memory_order_relaxed);
        if (!writing)
            done();
    }
    try {
        // A log whose write failed is left as it is, its last whole part
        // the end.
        if (log && Failure().isEmpty()) {
            log->Finish();
            Count();
        }
        output.Finish();
    } catch (const protocol::Error &error) {
        if (Failure().isEmpty())
            fail(error);
    }
}

} // namespace cli
