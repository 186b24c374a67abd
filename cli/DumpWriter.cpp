// SPDX-License-Identifier: GPL-3.0-or-later
#include "DumpWriter.h"

#include "GatewayChannel.h"
#include "Output.h"
#include "SignalFormat.h"
#include "SteadyClock.h"
#include "SystemError.h"

#include <cstring>
#include <pthread.h>

namespace cli {
namespace {

// What the writer gathers before one write: large enough that the system
// call costs little per line.
constexpr std::size_t BlockBytes = 1 << 20;

} // namespace

DumpWriter::DumpWriter(RecordQueue &queue, int fd, DumpFormat format, FrameSelection selection,
                       long long limit, std::function<void()> done, const DbcFiles *decoding)
    : format(format), selection(std::move(selection)), decoding(decoding), limit(limit),
      thread([this, &queue, fd, done = std::move(done)] { Run(queue, fd, done); })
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

bool DumpWriter::Flush(int fd, const char *data, std::size_t size)
{
    const int error = WriteAll(fd, data, size);
    if (error == 0)
        return true;
    std::lock_guard lock(failureMutex);
    failure = platform::SystemErrorText(error);
    return false;
}

std::size_t DumpWriter::WriteDecoded(std::vector<char> &out, std::size_t used, int channel,
                                     const protocol::BusFrame &frame, std::int64_t arrivedNs)
{
    char line[DumpFormat::MaxLineChars];
    const std::size_t length = format.Line(line, channel, frame, arrivedNs);
    const char *name = platform::ChannelName(channel);
    const dbc::FrameDecoder *decoder = decoding->For(name);
    const dbc::Message *message = decoder && !frame.remote ? decoder->Find(frame.id, frame.extended) : nullptr;
    signalValues.clear();
    if (message)
        decoder->Decode(*message, frame.data.data(), frame.DataBytes(), signalValues);
    decodedText.clear();
    AppendText(decodedText, std::string_view(line, length - 1), DecodedFrame{{}, name, frame, message, signalValues});
    if (used + decodedText.size() > out.size())
        out.resize(used + decodedText.size());
    std::memcpy(out.data() + used, decodedText.data(), decodedText.size());
    return decodedText.size();
}

void DumpWriter::Run(RecordQueue &queue, int fd, const std::function<void()> &done)
{
    pthread_setname_np(pthread_self(), "writer");
    std::vector<std::uint8_t> taken;
    std::vector<char> out(BlockBytes + DumpFormat::MaxLineChars);
    std::size_t used = 0;
    bool writing = true;
    long long count = 0;
    while (queue.Take(taken)) {
        if (!writing)
            continue;
        const long long before = count;
        RecordQueue::ForEachRun(taken, [&](int channel, const std::uint8_t *records, std::size_t runLength,
                                           std::int64_t arrivedNs) {
            for (std::size_t i = 0; i < runLength && writing; ++i) {
                const protocol::BusFrame frame = protocol::FromRecord(records + i * protocol::FrameSize);
                if (!selection.Accepts(channel, frame))
                    continue;
                used += decoding ? WriteDecoded(out, used, channel, frame, arrivedNs)
                                 : format.Line(out.data() + used, channel, frame, arrivedNs);
                ++count;
                if (used >= BlockBytes) {
                    writing = Flush(fd, out.data(), used);
                    used = 0;
                }
                if (limit != 0 && count == limit)
                    writing = false;
            }
        });
        if (count != before)
            lastFrameNs.store(platform::SteadyNs(), std::memory_order_relaxed);
        written.store(count, std::memory_order_relaxed);
        // What was taken together goes out together, so that a quiet bus
        // shows each frame at once.
        if (used != 0 && !Flush(fd, out.data(), used))
            writing = false;
        used = 0;
        if (!writing)
            done();
    }
}

} // namespace cli
