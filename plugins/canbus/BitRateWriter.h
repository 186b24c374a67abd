// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BitTiming.h"
#include "Expected.h"
#include "GatewayChannel.h"

#include <QVariant>
#include <cstdint>

namespace canbus {

// The BTR0 and BTR1 values customary for the gateway's 16 MHz controller at
// the bit rate a BitRateKey value gives; refused when no setting makes that
// rate exactly.
platform::Expected<protocol::BitTiming> TimingForBitRate(const QVariant &bitRate);

// Sets the channel's bus timing in the gateway: reads its configuration and,
// where the channel's BTR0 and BTR1 differ from timing, writes it back with
// them, every other field as read. Blocks for the exchange, a second and
// more when the gateway does not answer. listenPort 0 takes a free port,
// which serves a gateway that answers the sender.
platform::Expected<void> WriteTiming(const platform::GatewayChannel &channel, const protocol::BitTiming &timing,
                                     std::uint16_t configPort, std::uint16_t listenPort);

} // namespace canbus
