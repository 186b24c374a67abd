// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "Candump.h"
#include "LogFrame.h"

namespace logs {

// A log's frame as the protocol's classic frame: its identifier, format,
// remote mark, length code and first eight bytes (of a CAN FD frame, what
// the identifier says; its data is FdDataOf's).
protocol::BusFrame ClassicOf(const LogFrame &frame);

// A CAN FD frame's flags and data as candump's codec holds them.
protocol::candump::FdData FdDataOf(const LogFrame &frame);

} // namespace logs
