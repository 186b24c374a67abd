// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BitTiming.h"
#include "BusFrame.h"

#include <QObject>

namespace emulator {

// One channel's CAN side, as its controller sees it.
class CanBus : public QObject {
    Q_OBJECT
public:
    // Sends a frame of this channel's controller; false when the bus cannot
    // take it now (a full transmit queue, a device error).
    virtual bool Transmit(const protocol::BusFrame &frame) = 0;

    // A frame that another node on this channel's bus sends: the traffic
    // generator. False when that node's queue is full.
    virtual bool Inject(const protocol::BusFrame &frame) = 0;

    // The channel's bus timing changed.
    virtual void SetTiming(const protocol::BitTiming &timing) = 0;

signals:
    // A frame from the bus reached this channel's controller.
    void Received(const protocol::BusFrame &frame);
    // A frame this channel's controller sent has left it.
    void Transmitted(const protocol::BusFrame &frame);
};

} // namespace emulator
