// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace protocol {

// The settings of one CAN channel: 12 bytes in the record.
struct TCanChannelConfig {
    std::uint32_t AccCode = 0;
    std::uint32_t AccMask = 0;
    std::uint8_t FilterMode = 0; // 0 Single, 1 Dual
    std::uint8_t Btr0 = 0;
    std::uint8_t Btr1 = 0;
    std::uint8_t SelfTxRx = 0;   // non-zero: on
};

// The gateway's settings as they travel both ways: 44 bytes, no padding,
// wider numbers big-endian, IP addresses first octet first.
struct TGatewayConfig {
    static constexpr int Size = 44;
    using Bytes = std::array<std::uint8_t, Size>;

    std::array<std::uint8_t, 4> HostIP{};
    std::uint16_t HostUdpPort = 0;
    std::array<std::uint8_t, 4> DevIP{};
    std::array<std::uint8_t, 4> DevNetMask{};
    std::array<std::uint8_t, 4> DevRouterIP{};
    std::uint16_t DevUdpPort = 0;
    TCanChannelConfig Can0;
    TCanChannelConfig Can1;

    TCanChannelConfig &Can(int channel) { return channel == 0 ? Can0 : Can1; }
    const TCanChannelConfig &Can(int channel) const { return channel == 0 ? Can0 : Can1; }

    Bytes ToBytes() const;
    static TGatewayConfig FromBytes(const Bytes &bytes);
};

// The settings the Default command puts into the window.
TGatewayConfig DefaultConfig();

} // namespace protocol
