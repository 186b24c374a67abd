#include "QtCanFrame.h"

namespace platform {

QCanBusFrame ToQtFrame(const protocol::BusFrame &frame)
{
    const int length = frame.dlc > 8 ? 8 : frame.dlc;
    QCanBusFrame qt(frame.id, frame.remote ? QByteArray(length, '\0')
                                           : QByteArray(reinterpret_cast<const char *>(frame.data.data()),
                                                        frame.DataBytes()));
    qt.setExtendedFrameFormat(frame.extended);
    if (frame.remote)
        qt.setFrameType(QCanBusFrame::RemoteRequestFrame);
    return qt;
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
