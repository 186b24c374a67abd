// SPDX-License-Identifier: GPL-3.0-or-later
#include "CandumpWriter.h"

#include "Candump.h"
#include "ProtocolFrames.h"

#include <cstring>

namespace logs {
namespace {

namespace candump = protocol::candump;

} // namespace

CandumpWriter::CandumpWriter(ByteSink &sink) : sink(sink) {}

std::size_t FormatCandumpLine(char *line, const LogFrame &frame)
{
    const std::int64_t seconds = frame.time.seconds < 0 ? 0 : frame.time.seconds;
    std::size_t at = candump::WriteTime(line, std::uint64_t(seconds), frame.time.nanos / 1000, 10);
    // A name of 256 characters at most.
    const std::size_t name = std::min<std::size_t>(frame.interface.size(), 256);
    std::memcpy(line + at, frame.interface.data(), name);
    at += name;
    line[at++] = ' ';
    const protocol::BusFrame bus = ClassicOf(frame);
    if (frame.kind == FrameKind::Error) {
        at += candump::WriteErrorFrame(line + at, bus);
    } else if (frame.fd) {
        at += candump::WriteFdFrame(line + at, bus, FdDataOf(frame));
    } else {
        at += candump::WriteFrame(line + at, bus, candump::LengthCode::AsLength);
    }
    line[at++] = '\n';
    return at;
}

void CandumpWriter::Write(const LogFrame &frame)
{
    char line[MaxCandumpLine];
    sink.Write(line, FormatCandumpLine(line, frame));
}

void CandumpWriter::Flush() { sink.Flush(); }

void CandumpWriter::Finish() { sink.Flush(); }

} // namespace logs
