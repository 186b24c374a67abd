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

QString CandumpText(const BusFrame &frame)
{
    QString text = QStringLiteral("%1#").arg(frame.id, frame.extended ? 8 : 3, 16, QLatin1Char('0'));
    if (frame.remote) {
        text += QLatin1Char('R');
        if (frame.dlc > 0)
            text += QString::number(frame.dlc > 8 ? 8 : frame.dlc);
    } else {
        for (int i = 0; i < frame.DataBytes(); ++i)
            text += QStringLiteral("%1").arg(frame.data[std::size_t(i)], 2, 16, QLatin1Char('0'));
    }
    if (frame.dlc > 8)
        text += QLatin1Char('_') + QString::number(frame.dlc, 16);
    return text.toUpper();
}

} // namespace protocol
