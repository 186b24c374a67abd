// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSink.h"
#include "Channels.h"
#include "LogReader.h"
#include "TrcLine.h"

#include <cstdint>

namespace logs {

struct TrcWriterOptions {
    // 2.1, or 1.1 for the tools that read no other: one bus, no CAN FD,
    // offsets to 0.1 ms.
    TrcVersion version = TrcVersion::V2_1;
    ChannelMap channels = ChannelMap();
};

// Writes a TRC file, lines ending in CR LF as the viewer writes them. Its
// $STARTTIME is the first frame's time to the microsecond; offsets go from
// there, to the microsecond in 2.1 (DT, FD/FB/FE/BI, RR, ER records on bus
// N + 1 for file channel N) and floored to 0.1 ms in 1.1 (Rx, Tx, RTR,
// Error lines). An error frame is written as the kind, direction, position
// and counters of a protocol violation (TrcError): its other class bits
// are not kept. 1.1 has one bus: a frame of another file channel, or a
// CAN FD frame, is a LogError, as is a frame for which no channel is left
// or one 31 years or more from the first.
class TrcWriter : public LogWriter {
public:
    // Versions other than 1.1 and 2.1 are a LogError.
    explicit TrcWriter(ByteSink &sink, TrcWriterOptions options = {});

    void Write(const LogFrame &frame) override;
    void Flush() override;
    // Writes the header of a file without frames (and no $STARTTIME).
    void Finish() override;

    const ChannelMap &Channels() const { return channels; }
    std::vector<std::pair<std::string, int>> Chosen() const override { return channels.Chosen(); }

private:
    void WriteHeader(const LogTime *start);
    [[noreturn]] void Refuse(const std::string &reason) const;

    ByteSink &sink;
    const TrcVersion version;
    ChannelMap channels = ChannelMap();
    bool started = false;
    LogTime base; // the first frame's time, to the microsecond
    std::uint64_t number = 0;
};

} // namespace logs
