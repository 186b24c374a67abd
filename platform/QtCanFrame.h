// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "PayloadBlock.h"

#include <QCanBusFrame>

namespace platform {

// A frame as Qt Serial Bus carries it: a remote frame's length code is the
// size of its payload, whose bytes mean nothing.
QCanBusFrame ToQtFrame(const protocol::BusFrame &frame);
// The same, with its payload cut from payloads: for streams of frames.
QCanBusFrame ToQtFrame(const protocol::BusFrame &frame, PayloadBlock &payloads);

// A data or remote frame of Qt's on the bus: the identifier masked to its 11
// or 29 bits, a payload beyond eight bytes cut to eight.
protocol::BusFrame FromQtFrame(const QCanBusFrame &frame);

} // namespace platform
