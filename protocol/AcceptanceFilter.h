// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "GatewayConfig.h"

#include <cstdint>

namespace protocol {

// The acceptance filter of an SJA1000 in PeliCAN mode, set from a channel's
// record: AccCode bytes are ACR0..ACR3 and AccMask bytes AMR0..AMR3, most
// significant first; a mask bit of 1 leaves its bit out of the comparison.
struct AcceptanceFilter {
    std::uint32_t code = 0;
    std::uint32_t mask = 0xFFFFFFFF;
    bool dual = false;

    // The controller has one filter-mode bit: a FilterMode byte other than 0
    // selects dual mode.
    static AcceptanceFilter Of(const TCanChannelConfig &channel)
    {
        return {channel.AccCode, channel.AccMask, channel.FilterMode != 0};
    }

    // Whether the controller takes the frame into its receive buffer. The
    // controller has no frame-format bit to compare, so a filter set for
    // extended identifiers can pass standard frames; data bytes that the frame
    // does not carry (remote frames, length codes 0 and 1) are not compared.
    bool Accepts(const BusFrame &frame) const;
};

} // namespace protocol
