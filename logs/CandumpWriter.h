// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSink.h"
#include "Candump.h"
#include "LogReader.h"

namespace logs {

// The most chars FormatCandumpLine writes: the time, a name of 256 chars
// at most and a blank, a CAN FD frame, the line end.
constexpr std::size_t MaxCandumpLine =
    protocol::candump::MaxTimeChars + 256 + 1 + protocol::candump::MaxFdFrameChars + 1;

// frame's candump line with its line end, as CandumpWriter writes it; the
// chars written.
std::size_t FormatCandumpLine(char *out, const LogFrame &frame);

// Writes frames as candump -L does, a line each: "(1702720000.123456) can0
// 123#0A0B0C", the interface as the frame names it, CAN FD ("##"), remote
// ("R5") and error ("20000080#...") frames as can-utils writes them.
class CandumpWriter : public LogWriter {
public:
    explicit CandumpWriter(ByteSink &sink);

    void Write(const LogFrame &frame) override;
    void Flush() override;
    void Finish() override;

private:
    ByteSink &sink;
};

} // namespace logs
