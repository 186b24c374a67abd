// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTrace.h"

#include "Candump.h"

#include <chrono>
#include <cstdio>

namespace emulator {

void TraceFrame(int channel, const protocol::BusFrame &frame, const char *event)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    char time[protocol::candump::MaxTimeChars];
    const std::size_t timeLength = protocol::candump::WriteTime(
        time, std::uint64_t(micros / 1000000), std::uint32_t(micros % 1000000), 10);
    char text[protocol::candump::MaxFrameChars];
    // The gateway's own trace shows what its wire carries, length code and all.
    const std::size_t textLength = protocol::candump::WriteFrame(text, frame, protocol::candump::LengthCode::Raw);
    std::fprintf(stderr, "%.*scan%d %.*s %s\n", int(timeLength), time, channel, int(textLength),
                 text, event);
}

} // namespace emulator
