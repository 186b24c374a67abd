// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSink.h"
#include "Channels.h"
#include "LogReader.h"

#include <cstdint>

namespace logs {

// Writes an ASC log that python-can and can-utils' asc2log read: the date
// of the first frame's second in local time, in the header and in one
// trigger block, base hex, timestamps absolute to the microsecond from that
// date; classic lines for classic, remote and error frames, CANFD lines for
// FD frames. An interface is written on channel ChannelMap's channel + 1
// (can0 on 1). ASC's ErrorFrame holds no more than that there was one: it
// reads back as a bus error.
class AscWriter : public LogWriter {
public:
    explicit AscWriter(ByteSink &sink, ChannelMap channels = ChannelMap());

    void Write(const LogFrame &frame) override;
    void Flush() override;
    void Finish() override;

    const ChannelMap &Channels() const { return channels; }
    std::vector<std::pair<std::string, int>> Chosen() const override { return channels.Chosen(); }

private:
    // The header and the trigger block's start, for a first frame of time
    // first.
    void Begin(const LogTime &first);
    int Channel(std::string_view interface);
    // "   1.234567 ": time's offset from the date, and a space.
    char *Offset(char *out, const LogTime &time) const;

    ByteSink &sink;
    ChannelMap channels;
    bool begun = false;
    std::int64_t date = 0; // the second the offsets count from
};

} // namespace logs
