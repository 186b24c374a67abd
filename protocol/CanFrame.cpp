// SPDX-License-Identifier: GPL-3.0-or-later
#include "CanFrame.h"

#include <algorithm>

namespace protocol {

void EncodeFrame(TCanFrame &frame, int frameType, int frameFormat, std::uint32_t frameId,
                 const std::uint8_t *data, int count)
{
    frame[0] = std::uint8_t(frameType << 7 | frameFormat << 6 | count);
    frame[1] = std::uint8_t(frameId >> 24);
    frame[2] = std::uint8_t(frameId >> 16);
    frame[3] = std::uint8_t(frameId >> 8);
    frame[4] = std::uint8_t(frameId);
    std::copy(data, data + count, frame.begin() + 5);
}

DecodedFrame DecodeFrame(const std::uint8_t *record)
{
    DecodedFrame frame;
    const std::uint8_t info = record[0];
    frame.FrameType = info >> 7;
    frame.FrameFormat = (info >> 6) & 1;
    frame.DataLength = std::min(info & 0x0F, 8);
    const std::uint32_t id = std::uint32_t(record[1]) << 24 | std::uint32_t(record[2]) << 16
        | std::uint32_t(record[3]) << 8 | record[4];
    frame.FrameID = id & (frame.FrameType ? 0x1FFFFFFFu : 0x7FFu);
    std::copy(record + 5, record + 5 + frame.DataLength, frame.FrameData.begin());
    return frame;
}

FrameRun SplitDatagram(const std::uint8_t *payload, std::size_t length)
{
    if (length == 0 || length % FrameSize != 0 || length > DatagramBufferSize)
        return {};
    return {payload, length / FrameSize};
}

} // namespace protocol
