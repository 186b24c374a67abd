// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusFrame.h"

namespace protocol {

BusFrame FromRecord(const std::uint8_t *record)
{
    const DecodedFrame decoded = DecodeFrame(record);
    BusFrame frame;
    frame.extended = decoded.FrameType == 1;
    frame.remote = decoded.FrameFormat == 1;
    frame.dlc = record[0] & 0x0F;
    frame.id = decoded.FrameID;
    for (int i = 0; i < frame.DataBytes(); ++i)
        frame.data[std::size_t(i)] = decoded.FrameData[std::size_t(i)];
    return frame;
}

TCanFrame ToRecord(const BusFrame &frame)
{
    TCanFrame record{};
    EncodeFrame(record, frame.extended, frame.remote, frame.id, frame.data.data(),
                        frame.DataBytes());
    record[0] = std::uint8_t((record[0] & 0xC0) | frame.dlc);
    return record;
}

} // namespace protocol
