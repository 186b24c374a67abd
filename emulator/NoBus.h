// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanBus.h"

namespace emulator {

// A channel with nothing attached: what its controller sends leaves it and
// reaches no one; generated frames arrive at once.
class NoBus : public CanBus {
public:
    bool Transmit(const protocol::BusFrame &frame) override
    {
        emit Transmitted(frame);
        return true;
    }
    bool Inject(const protocol::BusFrame &frame) override
    {
        emit Received(frame);
        return true;
    }
    void SetTiming(const protocol::BitTiming &) override {}
};

} // namespace emulator
