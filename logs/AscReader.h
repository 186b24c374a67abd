// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSource.h"
#include "LogReader.h"

#include <string_view>

namespace logs {

// Whether a log's first bytes are an ASC log's: after blank lines and //
// comments, a header line (date, base, internal events logged, Begin
// Triggerblock).
bool LooksLikeAsc(std::string_view head);

// The ASC log of the common analysis tools, as they write it and as
// python-can and can-utils' log2asc write it: the header's date (local
// time; a Begin Triggerblock's own date takes its place), base hex or dec,
// timestamps absolute (offsets from the date) or relative (from the event
// before); classic, remote, error and FD frames on channel 1 (can0), 2
// (can1), ...; other events skipped without a word. A line that is no ASC
// line is skipped as "FILE:LINE", "not an ASC line (why): text". A source
// that does not start as an ASC log is a LogError.
class AscReader : public LogReader {
public:
    AscReader(ByteSource &source, bool strict);

    bool Next(LogFrame &frame) override;

private:
    // True where line is a frame, then filled in.
    bool Line(std::string_view line, LogFrame &frame);
    void Header(std::string_view line);
    // Takes the date of a date or Begin Triggerblock line, or skips it.
    bool Date(std::string_view text, std::string_view line, LogTime &date);
    void Bad(const char *why, std::string_view line);

    ByteSource &source;
    int base = 16;
    bool relative = false;
    LogTime fileDate;  // of the date line
    LogTime start;     // of the measurement the lines count from
    LogTime previous;  // the event before, for relative timestamps
};

} // namespace logs
