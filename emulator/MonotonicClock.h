#pragma once

#include <chrono>
#include <cstdint>

namespace emulator {

// Nanoseconds on the steady clock: the time base of the wire and the
// generator.
inline std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace emulator
