// SPDX-License-Identifier: GPL-3.0-or-later
#include "DumpLog.h"

#include "ByteSink.h"
#include "SteadyClock.h"

#include <cstring>

namespace cli {
namespace {

// What the log gathers before one write, as the candump lines do.
constexpr std::size_t BlockBytes = 1 << 20;

} // namespace

// The writer's bytes on their way to the file written now, gathered until
// the dump writes them: a frame's bytes can be taken back before they reach
// the file.
class DumpLog::Sink : public logs::ByteSink {
public:
    explicit Sink(LogFiles &files) : ByteSink(files.Name().toStdString()), files(files) {}

    std::size_t Staged() const { return staged.size(); }
    void TakeBack(std::size_t keep) { staged.resize(keep); }
    void WriteOut()
    {
        if (staged.empty())
            return;
        files.Write(staged.data(), staged.size());
        staged.clear();
    }
    bool Rewrite(std::uint64_t offset, const void *data, std::size_t size) override
    {
        Flush();
        WriteOut();
        files.Rewrite(offset, static_cast<const char *>(data), size);
        return true;
    }

protected:
    void Put(const char *data, std::size_t size) override { staged.insert(staged.end(), data, data + size); }

private:
    LogFiles &files;
    std::vector<char> staged;
};

DumpLog::DumpLog(LogFiles &files, logs::LogFormat format)
    : files(files), format(format), holds(format == logs::LogFormat::Blf)
{
    if (!holds) {
        // A frame's bytes leave room for the end of the log, which a text
        // format writes the same for every log.
        Sink scratch(files);
        const std::unique_ptr<logs::LogWriter> measured = logs::MakeWriter(format, scratch, options);
        frame.interface = "can0";
        measured->Write(frame);
        const std::uint64_t before = scratch.Written();
        measured->Finish();
        trailerBytes = std::size_t(scratch.Written() - before);
    }
    Begin();
}

DumpLog::~DumpLog()
{
    // The writer writes to the sink: it goes first.
    writer.reset();
}

void DumpLog::Begin()
{
    writer.reset();
    sink = std::make_unique<Sink>(files);
    writer = logs::MakeWriter(format, *sink, options);
    heldSinceNs = -1;
}

void DumpLog::Out()
{
    sink->WriteOut();
    if (writer->Held() == 0)
        drained = true;
}

bool DumpLog::Drained()
{
    const bool was = drained;
    drained = false;
    return was;
}

void DumpLog::Cut()
{
    writer->Finish();
    Out();
    for (const auto &chosen : writer->Chosen())
        options.map.push_back(chosen);
    files.Cut();
    Begin();
}

void DumpLog::Write(std::string_view name, const protocol::BusFrame &bus, std::int64_t arrivedNs)
{
    frame.time = {arrivedNs / 1000000000, std::uint32_t(arrivedNs % 1000000000)};
    frame.interface = name;
    frame.kind = bus.remote ? logs::FrameKind::Remote : logs::FrameKind::Data;
    frame.extended = bus.extended;
    frame.id = bus.id;
    frame.dlc = bus.dlc;
    frame.length = std::uint8_t(bus.DataBytes());
    std::memcpy(frame.data.data(), bus.data.data(), bus.data.size());
    if (holds)
        WriteHeld(arrivedNs);
    else
        WriteText(arrivedNs);
    if (sink->Staged() >= BlockBytes)
        Out();
}

void DumpLog::WriteText(std::int64_t arrivedNs)
{
    const std::size_t before = sink->Staged();
    writer->Write(frame);
    sink->Flush();
    const std::size_t bytes = sink->Staged() - before;
    if (!files.CutBefore(before, bytes + trailerBytes, arrivedNs))
        return;
    // The frame opens the next file, written anew there after its header,
    // its time from that file's start.
    sink->TakeBack(before);
    Cut();
    writer->Write(frame);
    sink->Flush();
}

void DumpLog::WriteHeld(std::int64_t arrivedNs)
{
    // Near the file's size the container goes out first, so that the file
    // counts what it takes compressed rather than the most it could take.
    if (writer->Held() != 0 && !files.Fits(sink->Staged() + writer->Held() + frameBytes)) {
        writer->Flush();
        heldSinceNs = -1;
    }
    if (files.CutBefore(sink->Staged() + writer->Held(), frameBytes, arrivedNs))
        Cut();
    const std::uint64_t held = writer->Held();
    writer->Write(frame);
    // What the first frame of a container adds is the most any frame adds:
    // the gateway's frames are classic, each one object of one size.
    if (held == 0)
        frameBytes = std::max(frameBytes, writer->Held());
    if (heldSinceNs < 0)
        heldSinceNs = platform::SteadyNs();
}

void DumpLog::Flush()
{
    if (heldSinceNs >= 0 && platform::SteadyNs() - heldSinceNs >= std::chrono::nanoseconds(FlushAfter).count()) {
        writer->Flush();
        heldSinceNs = -1;
    }
    Out();
}

std::chrono::steady_clock::time_point DumpLog::FlushDue() const
{
    if (heldSinceNs < 0)
        return std::chrono::steady_clock::now() + std::chrono::hours(1);
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(heldSinceNs) + FlushAfter);
}

void DumpLog::Finish()
{
    writer->Finish();
    Out();
}

std::vector<std::pair<std::string, int>> DumpLog::Chosen() const
{
    std::vector<std::pair<std::string, int>> chosen = options.map;
    for (const auto &more : writer->Chosen())
        chosen.push_back(more);
    return chosen;
}

} // namespace cli
