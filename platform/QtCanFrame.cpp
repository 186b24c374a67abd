// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtCanFrame.h"

namespace platform {

namespace {

// The payload's length: the data's, or the length a remote frame asks for.
int PayloadLength(const protocol::BusFrame &frame)
{
    return frame.remote ? (frame.dlc > 8 ? 8 : frame.dlc) : frame.DataBytes();
}

QCanBusFrame Assembled(const protocol::BusFrame &frame, const QByteArray &payload)
{
    QCanBusFrame qt(frame.id, payload);
    qt.setExtendedFrameFormat(frame.extended);
    if (frame.remote)
        qt.setFrameType(QCanBusFrame::RemoteRequestFrame);
    return qt;
}

} // namespace

QCanBusFrame ToQtFrame(const protocol::BusFrame &frame)
{
    const int length = PayloadLength(frame);
    return Assembled(frame, frame.remote ? QByteArray(length, '\0')
                                         : QByteArray(reinterpret_cast<const char *>(frame.data.data()), length));
}

QCanBusFrame ToQtFrame(const protocol::BusFrame &frame, PayloadBlock &payloads)
{
    const PayloadBlock::Lent payload = payloads.Cut(frame.remote ? nullptr : frame.data.data(), PayloadLength(frame));
    return Assembled(frame, payload.Payload());
}

protocol::BusFrame FromQtFrame(const QCanBusFrame &qt)
{
    protocol::BusFrame frame;
    frame.extended = qt.hasExtendedFrameFormat();
    frame.remote = qt.frameType() == QCanBusFrame::RemoteRequestFrame;
    frame.id = qt.frameId() & (frame.extended ? 0x1FFFFFFFu : 0x7FFu);
    const QByteArray payload = qt.payload();
    frame.dlc = std::uint8_t(payload.size() > 8 ? 8 : payload.size());
    for (int i = 0; i < frame.DataBytes(); ++i)
        frame.data[std::size_t(i)] = std::uint8_t(payload[i]);
    return frame;
}

} // namespace platform
