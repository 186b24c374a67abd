// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSource.h"
#include "LogReader.h"
#include "TrcLine.h"

#include <optional>
#include <string>
#include <string_view>

namespace logs {

// Whether the first bytes of a log are those of a TRC file: a
// $FILEVERSION or $STARTTIME line among its first comments, or a message
// line of 1.x ("1) 1841 ...") or 2.x ("1 1841.000 DT ...") after them.
bool LooksLikeTrc(std::string_view head);

// The frames of a TRC file of version 1.0 to 2.1 (no $FILEVERSION: 1.0).
// Lines of ';' are comments but for $FILEVERSION, $STARTTIME and $COLUMNS
// before the first message line; a frame's time is $STARTTIME plus its
// offset (from 0 without one), its interface canN for bus N + 1 (bus 1 in
// 1.0 and 1.1, which have one). Bus states, error counter changes and
// events are passed over; a line that is none of the format's is skipped
// as FILE:LINE. A version it does not know, or $COLUMNS without a column a
// frame needs, is a LogError.
class TrcReader : public LogReader {
public:
    TrcReader(ByteSource &source, bool strict);

    bool Next(LogFrame &frame) override;
    // Known from the first message line on.
    TrcVersion Version() const { return version; }

private:
    void Header(std::string_view line);
    void Prepare();
    [[noreturn]] void Refuse(const std::string &reason) const;

    ByteSource &source;
    TrcVersion version = TrcVersion::V1_0;
    std::string columns;
    std::uint64_t columnsLine = 0;
    std::optional<TrcLayout> layout;
    LogTime start;
};

} // namespace logs
