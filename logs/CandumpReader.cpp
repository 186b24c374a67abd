// SPDX-License-Identifier: GPL-3.0-or-later
#include "CandumpReader.h"

#include "Candump.h"

#include <algorithm>
#include <cstring>

namespace logs {
namespace {

namespace candump = protocol::candump;

void Fill(const candump::LogLine &line, LogFrame &frame)
{
    frame.time = {std::int64_t(line.seconds), line.nanos};
    frame.interface = line.interface;
    frame.kind = line.error ? FrameKind::Error : line.frame.remote ? FrameKind::Remote : FrameKind::Data;
    frame.extended = line.frame.extended;
    frame.fd = line.fd;
    frame.bitRateSwitch = line.fd && (line.fdData.flags & candump::FdData::BitRateSwitch);
    frame.errorState = line.fd && (line.fdData.flags & candump::FdData::ErrorState);
    frame.transmitted = false;
    frame.id = line.frame.id;
    frame.length = std::uint8_t(line.DataBytes());
    frame.dlc = line.fd ? FdCode(frame.length) : line.frame.dlc;
    std::memcpy(frame.data.data(), line.Data(), frame.length);
}

} // namespace

CandumpReader::CandumpReader(ByteSource &source, bool strict) : LogReader(strict), source(source) {}

bool CandumpReader::Next(LogFrame &frame)
{
    std::string_view line;
    while (NextLine(source, line, "a line of over 64 KiB, no candump log line")) {
        if (line.empty())
            continue;
        try {
            Fill(candump::ParseLine(line), frame);
            text = line;
            return true;
        } catch (const candump::ParseError &error) {
            Skipped(Where(source), std::string(error.Reason) + " (character " + std::to_string(error.Position + 1) + ")");
        }
    }
    return false;
}

bool LooksLikeCandump(std::string_view head)
{
    std::size_t at = 0;
    while (at < head.size() && (head[at] == '\n' || head[at] == '\r'))
        ++at;
    const std::size_t end = std::min(head.find('\n', at), head.size());
    const std::string_view first = head.substr(at, end - at);
    if (first.size() < 5 || first[0] != '(')
        return false;
    const std::size_t close = first.find(')');
    if (close == std::string_view::npos || close + 1 >= first.size() || first[close + 1] != ' ')
        return false;
    const std::string_view time = first.substr(1, close - 1);
    const std::size_t dot = time.find('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < time.size() &&
           time.find_first_not_of("0123456789.") == std::string_view::npos;
}

} // namespace logs
