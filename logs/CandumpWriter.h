// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSink.h"
#include "LogReader.h"

namespace logs {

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
