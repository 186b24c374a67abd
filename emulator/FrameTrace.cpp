#include "FrameTrace.h"

#include <chrono>
#include <cstdio>

namespace emulator {

void TraceFrame(int channel, const protocol::BusFrame &frame, const char *event)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::fprintf(stderr, "(%lld.%06lld) can%d %s %s\n", static_cast<long long>(micros / 1000000),
                 static_cast<long long>(micros % 1000000), channel,
                 protocol::CandumpText(frame).toLatin1().constData(), event);
}

} // namespace emulator
