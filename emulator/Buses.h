// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanBus.h"
#include "Expected.h"
#include "LoopBus.h"
#include "Options.h"

#include <array>
#include <memory>

namespace emulator {

// The CAN sides of both channels, and the wire between them in loop mode
// (declared first so that it outlives its ends).
struct Buses {
    std::unique_ptr<LoopWire> wire;
    std::array<std::unique_ptr<CanBus>, 2> channel;
};

// The buses the options choose, or which one could not be opened and why.
platform::Expected<Buses> OpenBuses(const GatewayOptions &options);

} // namespace emulator
