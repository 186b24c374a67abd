// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayConfig.h"

#include "CanFrame.h"

#include <cstddef>

namespace protocol {
namespace {

constexpr std::size_t ChannelOffset[2] = {20, 32};

// Big-endian writes and reads of width bytes at offset.
void Put(TGatewayConfig::Bytes &bytes, std::size_t offset, std::uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[offset + std::size_t(i)] = std::uint8_t(value);
}

std::uint32_t Get(const TGatewayConfig::Bytes &bytes, std::size_t offset, int width)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | bytes[offset + std::size_t(i)];
    return value;
}

void PutAddress(TGatewayConfig::Bytes &bytes, std::size_t offset,
                const std::array<std::uint8_t, 4> &address)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = address[i];
}

std::array<std::uint8_t, 4> GetAddress(const TGatewayConfig::Bytes &bytes, std::size_t offset)
{
    return {bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3]};
}

} // namespace

TGatewayConfig::Bytes TGatewayConfig::ToBytes() const
{
    Bytes bytes{};
    PutAddress(bytes, 0, HostIP);
    Put(bytes, 4, HostUdpPort, 2);
    PutAddress(bytes, 6, DevIP);
    PutAddress(bytes, 10, DevNetMask);
    PutAddress(bytes, 14, DevRouterIP);
    Put(bytes, 18, DevUdpPort, 2);
    for (int channel = 0; channel < 2; ++channel) {
        const TCanChannelConfig &can = Can(channel);
        const std::size_t at = ChannelOffset[channel];
        Put(bytes, at, can.AccCode, 4);
        Put(bytes, at + 4, can.AccMask, 4);
        bytes[at + 8] = can.FilterMode;
        bytes[at + 9] = can.Btr0;
        bytes[at + 10] = can.Btr1;
        bytes[at + 11] = can.SelfTxRx;
    }
    return bytes;
}

TGatewayConfig TGatewayConfig::FromBytes(const Bytes &bytes)
{
    TGatewayConfig config;
    config.HostIP = GetAddress(bytes, 0);
    config.HostUdpPort = std::uint16_t(Get(bytes, 4, 2));
    config.DevIP = GetAddress(bytes, 6);
    config.DevNetMask = GetAddress(bytes, 10);
    config.DevRouterIP = GetAddress(bytes, 14);
    config.DevUdpPort = std::uint16_t(Get(bytes, 18, 2));
    for (int channel = 0; channel < 2; ++channel) {
        TCanChannelConfig &can = config.Can(channel);
        const std::size_t at = ChannelOffset[channel];
        can.AccCode = Get(bytes, at, 4);
        can.AccMask = Get(bytes, at + 4, 4);
        can.FilterMode = bytes[at + 8];
        can.Btr0 = bytes[at + 9];
        can.Btr1 = bytes[at + 10];
        can.SelfTxRx = bytes[at + 11];
    }
    return config;
}

TGatewayConfig DefaultConfig()
{
    TGatewayConfig config;
    config.HostIP = {192, 168, 0, 55};
    config.HostUdpPort = DefaultHostPort;
    config.DevIP = {192, 168, 0, 101};
    config.DevNetMask = {255, 255, 255, 0};
    config.DevRouterIP = {192, 168, 0, 1};
    config.DevUdpPort = DefaultDevicePort;
    for (int channel = 0; channel < 2; ++channel) {
        TCanChannelConfig &can = config.Can(channel);
        can.AccMask = 0xFFFFFFFF;
        can.Btr1 = 0x14;
    }
    return config;
}

} // namespace protocol
