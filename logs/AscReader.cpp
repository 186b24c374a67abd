// SPDX-License-Identifier: GPL-3.0-or-later
#include "AscReader.h"

#include "AscDate.h"
#include "AscEvents.h"
#include "Channels.h"
#include "LogError.h"
#include "TextCursor.h"

namespace logs {
namespace {

// How much of a log's start LooksLikeAsc is given.
constexpr std::size_t HeadSize = 4096;
// How much of a bad line its skip shows.
constexpr std::size_t ShownChars = 60;

bool IsComment(std::string_view rest) { return rest.substr(0, 2) == "//"; }

bool StartsAHeader(std::string_view line)
{
    TextCursor cursor(line);
    if (cursor.Take("date") || cursor.Take("base"))
        return true;
    if (cursor.Take("begin"))
        return cursor.Take("triggerblock");
    cursor.Take("no");
    return cursor.Take("internal") && cursor.Take("events") && cursor.Take("logged");
}

LogTime Later(LogTime time, std::uint64_t seconds, std::uint32_t nanos)
{
    time.seconds += std::int64_t(seconds);
    time.nanos += nanos;
    if (time.nanos >= 1000000000) {
        time.nanos -= 1000000000;
        ++time.seconds;
    }
    return time;
}

std::string Shown(std::string_view line)
{
    std::string shown(line.substr(0, ShownChars));
    for (char &c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    if (line.size() > ShownChars)
        shown += "...";
    return shown;
}

} // namespace

bool LooksLikeAsc(std::string_view head)
{
    head = WithoutByteOrderMark(head);
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        const std::string_view rest = TextCursor(line).Rest();
        if (!rest.empty() && rest != "\r" && !IsComment(rest))
            return StartsAHeader(line);
        if (end == std::string_view::npos)
            return false;
        head.remove_prefix(end + 1);
    }
    return false;
}

AscReader::AscReader(ByteSource &source, bool strict) : LogReader(strict), source(source)
{
    if (!LooksLikeAsc(source.Peek(HeadSize)))
        throw LogError(QString::fromStdString(source.Name() + ": not an ASC log"));
}

bool AscReader::Next(LogFrame &frame)
{
    std::string_view line;
    while (NextLine(source, line, "not an ASC line (longer than 64 KiB): ")) {
        if (source.LineNumber() == 1)
            line = WithoutByteOrderMark(line);
        if (Line(line, frame))
            return true;
    }
    return false;
}

bool AscReader::Line(std::string_view line, LogFrame &frame)
{
    const std::string_view rest = TextCursor(line).Rest();
    if (rest.empty())
        return false;
    if (rest[0] < '0' || rest[0] > '9') {
        Header(line);
        return false;
    }
    AscEvent event;
    if (const char *why = ReadAscEvent(rest, base, event, frame)) {
        Bad(why, line);
        return false;
    }
    const LogTime time = Later(relative ? previous : start, event.seconds, event.nanos);
    previous = time;
    if (!event.isFrame)
        return false;
    frame.time = time;
    frame.interface = ChannelInterface(event.channel);
    return true;
}

void AscReader::Header(std::string_view line)
{
    TextCursor cursor(line);
    if (IsComment(cursor.Rest()))
        return;
    if (cursor.Take("date")) {
        if (Date(cursor.Rest(), line, fileDate))
            start = previous = fileDate;
        return;
    }
    if (cursor.Take("base")) {
        const int given = cursor.Take("hex") ? 16 : cursor.Take("dec") ? 10 : 0;
        bool stamps = true;
        bool relativeGiven = false;
        if (cursor.Take("timestamps")) {
            relativeGiven = cursor.Take("relative");
            stamps = relativeGiven || cursor.Take("absolute");
        }
        if (given == 0 || !stamps || !cursor.AtEnd()) {
            Bad("base neither hex nor dec, or timestamps neither absolute nor relative", line);
            return;
        }
        base = given;
        relative = relativeGiven;
        return;
    }
    if (cursor.Take("begin") && cursor.Take("triggerblock")) {
        // A trigger block's date counts for its lines; without one, the
        // header's does.
        LogTime date = fileDate;
        if (cursor.AtEnd() || Date(cursor.Rest(), line, date))
            start = previous = date;
        return;
    }
    TextCursor again(line);
    if ((again.Take("end") && again.Take("triggerblock")) || StartsAHeader(line))
        return;
    Bad("no header line, comment or event", line);
}

bool AscReader::Date(std::string_view text, std::string_view line, LogTime &date)
{
    const std::optional<AscDate> read = ParseAscDate(text);
    if (!read) {
        Bad("no date of a known form", line);
        return false;
    }
    date = {FromLocal(read->local), read->nanos};
    return true;
}

void AscReader::Bad(const char *why, std::string_view line)
{
    Skipped(Where(source), std::string("not an ASC line (") + why + "): " + Shown(line));
}

} // namespace logs
