// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrcReader.h"

#include "Channels.h"
#include "LogError.h"
#include "TextCursor.h"
#include "TrcStartTime.h"

namespace logs {
namespace {

constexpr std::string_view FileVersion = ";$FILEVERSION=";
constexpr std::string_view StartTime = ";$STARTTIME=";
constexpr std::string_view Columns = ";$COLUMNS=";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view line)
{
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from at on; at moves past them.
bool SkipDigits(std::string_view text, std::size_t &at)
{
    const std::size_t begin = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at > begin;
}

bool SkipBlanks(std::string_view text, std::size_t &at)
{
    const std::size_t begin = at;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at > begin;
}

// "1)  1841" of 1.x, or "1  1841.000 DT" of 2.x.
bool IsMessageLine(std::string_view line)
{
    std::size_t at = 0;
    if (!SkipDigits(line, at))
        return false;
    if (at < line.size() && line[at] == ')')
        return true;
    if (!SkipBlanks(line, at))
        return false;
    if (at < line.size() && line[at] == '-')
        ++at;
    if (!SkipDigits(line, at) || at >= line.size() || line[at] != '.')
        return false;
    ++at;
    if (!SkipDigits(line, at) || !SkipBlanks(line, at))
        return false;
    return at + 1 < line.size() && line[at] >= 'A' && line[at] <= 'Z' && line[at + 1] >= 'A' && line[at + 1] <= 'Z';
}

std::optional<TrcVersion> VersionOf(std::string_view text)
{
    for (int version = 0; version <= int(TrcVersion::V2_1); ++version)
        if (text == TrcVersionName(TrcVersion(version)))
            return TrcVersion(version);
    return std::nullopt;
}

} // namespace

bool LooksLikeTrc(std::string_view head)
{
    head = WithoutByteOrderMark(head);
    while (!head.empty()) {
        const std::size_t end = std::min(head.find('\n'), head.size());
        std::string_view line = head.substr(0, end);
        head.remove_prefix(std::min(end + 1, head.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = Trimmed(line);
        if (StartsWith(line, FileVersion) || StartsWith(line, StartTime))
            return true;
        if (!line.empty() && line[0] != ';')
            return IsMessageLine(line);
    }
    return false;
}

TrcReader::TrcReader(ByteSource &source, bool strict) : LogReader(strict), source(source) {}

void TrcReader::Refuse(const std::string &reason) const
{
    throw LogError(QString::fromStdString(Where(source) + ": " + reason));
}

void TrcReader::Header(std::string_view line)
{
    if (StartsWith(line, FileVersion)) {
        const std::string_view given = Trimmed(line.substr(FileVersion.size()));
        const std::optional<TrcVersion> known = VersionOf(given);
        if (!known)
            Refuse("TRC version " + std::string(given) + " is none of 1.0, 1.1, 1.2, 1.3, 2.0 and 2.1");
        version = *known;
    } else if (StartsWith(line, StartTime)) {
        const std::optional<LogTime> read = ParseTrcStartTime(Trimmed(line.substr(StartTime.size())));
        if (read)
            start = *read;
        else
            Skipped(Where(source), "not a TRC start time (days since 1899-12-30): " + std::string(line));
    } else if (StartsWith(line, Columns)) {
        columns = std::string(Trimmed(line.substr(Columns.size())));
        columnsLine = source.LineNumber();
    }
}

void TrcReader::Prepare()
{
    layout = TrcLayout::Of(version, columns);
    if (!layout)
        throw LogError(QString::fromStdString(source.Name() + ":" + std::to_string(columnsLine) +
                                              ": not TRC columns (N,O,T,B,I,d,R,L or l,D, with O, T, I, d, "
                                              "a length and D last): " + columns));
}

bool TrcReader::Next(LogFrame &frame)
{
    std::string_view line;
    while (NextLine(source, line, "not a TRC line: longer than 64 KiB")) {
        if (source.LineNumber() == 1)
            line = WithoutByteOrderMark(line);
        line = Trimmed(line);
        if (line.empty())
            continue;
        if (line[0] == ';') {
            if (!layout)
                Header(line);
            continue;
        }
        if (!layout)
            Prepare();
        const TrcLine read = ParseTrcLine(*layout, line, frame);
        if (read.kind == TrcLine::Bad) {
            Skipped(Where(source), "not a TRC " + std::string(TrcVersionName(version)) + " line: " + read.reason);
            continue;
        }
        if (read.kind == TrcLine::NoFrame)
            continue;
        // Offsets below 1e18 ns, a start up to the year 9999: no overflow.
        std::int64_t seconds = read.offsetNanos / 1000000000;
        std::int64_t nanos = read.offsetNanos % 1000000000 + std::int64_t(start.nanos);
        if (nanos < 0) {
            nanos += 1000000000;
            --seconds;
        } else if (nanos >= 1000000000) {
            nanos -= 1000000000;
            ++seconds;
        }
        frame.time = {start.seconds + seconds, std::uint32_t(nanos)};
        frame.interface = ChannelInterface(read.bus - 1);
        return true;
    }
    return false;
}

} // namespace logs
