// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace protocol {

// A CAN datagram is a run of 13-byte frame records; each CAN channel is one
// UDP port of the gateway.
constexpr std::size_t FrameSize = 13;
constexpr std::size_t MaxFramesPerDatagram = 1000;
constexpr std::size_t DatagramBufferSize = FrameSize * MaxFramesPerDatagram;

// One CAN frame as the gateway carries it: FrameInfo (bit 7 extended, bit 6
// remote, bits 3..0 data length), the 32-bit identifier most significant byte
// first, then eight data bytes.
using TCanFrame = std::array<std::uint8_t, FrameSize>;

// The gateway's device port P as it leaves the factory, and the host port
// it sends CAN traffic to.
constexpr std::uint16_t DefaultDevicePort = 4000;
constexpr std::uint16_t DefaultHostPort = 4800;

// CAN0 is at the device port P, CAN1 at P + 1, both 16-bit.
inline std::uint16_t ChannelPort(std::uint16_t devicePort, int channel)
{
    return std::uint16_t(devicePort + channel);
}

// The channel a datagram from sourcePort belongs to, or -1 for neither.
inline int ChannelOfPort(std::uint16_t sourcePort, std::uint16_t devicePort)
{
    if (sourcePort == ChannelPort(devicePort, 0))
        return 0;
    if (sourcePort == ChannelPort(devicePort, 1))
        return 1;
    return -1;
}

// The record that starts at record.
inline TCanFrame FrameAt(const std::uint8_t *record)
{
    TCanFrame frame;
    std::memcpy(frame.data(), record, FrameSize);
    return frame;
}

struct DecodedFrame {
    int FrameType = 0;   // 0 standard, 1 extended
    int FrameFormat = 0; // 0 data, 1 remote
    std::uint32_t FrameID = 0; // masked to 11 or 29 bits
    int DataLength = 0;  // clamped to 8
    std::array<std::uint8_t, 8> FrameData{};
};

// Writes type, format, identifier and the count (0..8) data bytes into frame.
// Data bytes beyond count keep what frame held before.
void EncodeFrame(TCanFrame &frame, int frameType, int frameFormat, std::uint32_t frameId,
                 const std::uint8_t *data, int count);

// Reads 13 bytes: bits 5 and 4 of FrameInfo are ignored, the identifier is
// masked by frame type, a length above 8 is read as 8.
DecodedFrame DecodeFrame(const std::uint8_t *record);

// The records of a received payload: 1 to 1000 whole records, or count 0 when
// the payload is to be dropped whole.
struct FrameRun {
    const std::uint8_t *data = nullptr;
    std::size_t count = 0;

    const std::uint8_t *Record(std::size_t index) const { return data + index * FrameSize; }
};
FrameRun SplitDatagram(const std::uint8_t *payload, std::size_t length);

} // namespace protocol
