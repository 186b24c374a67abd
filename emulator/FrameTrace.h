// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"

namespace emulator {

// One line on standard error for a frame, in candump's log style, with what
// became of it: "(1700000000.123456) can0 123#1122 TX".
void TraceFrame(int channel, const protocol::BusFrame &frame, const char *event);

} // namespace emulator
