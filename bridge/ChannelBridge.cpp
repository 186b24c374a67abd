#include "ChannelBridge.h"

namespace bridge {
namespace {

bool Forwardable(const QCanBusFrame &frame)
{
    return frame.frameType() == QCanBusFrame::DataFrame
        || frame.frameType() == QCanBusFrame::RemoteRequestFrame;
}

} // namespace

ChannelBridge::ChannelBridge(QString name, std::unique_ptr<QCanBusDevice> gateway,
                             std::unique_ptr<QCanBusDevice> device)
    : name(std::move(name)), gateway(std::move(gateway)), device(std::move(device))
{
    Watch(*this->gateway, *this->device, toDevice, QStringLiteral("the gateway channel"));
    Watch(*this->device, *this->gateway, toGateway, QStringLiteral("the device"));
}

ChannelBridge::~ChannelBridge()
{
    // Qt disconnects a device only when asked.
    for (QCanBusDevice *side : {gateway.get(), device.get()}) {
        side->disconnect(this);
        if (side->state() == QCanBusDevice::ConnectedState)
            side->disconnectDevice();
    }
}

void ChannelBridge::Watch(QCanBusDevice &from, QCanBusDevice &to, Count &count, const QString &side)
{
    connect(&from, &QCanBusDevice::framesReceived, this, [&from, &to, &count] {
        for (const QCanBusFrame &frame : from.readAllFrames()) {
            if (Forwardable(frame) && to.writeFrame(frame))
                ++count.forwarded;
            else
                ++count.dropped;
        }
    });
    connect(&from, &QCanBusDevice::stateChanged, this, [this, &from, side](QCanBusDevice::CanBusDeviceState state) {
        if (state != QCanBusDevice::UnconnectedState)
            return;
        const QString why = from.errorString();
        emit Lost(QStringLiteral("%1: %2 disconnected").arg(name, side)
                  + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    });
}

QString ChannelBridge::Report() const
{
    return QStringLiteral("%1: gateway to device %2 forwarded, %3 dropped; device to gateway %4 forwarded, %5 dropped")
        .arg(name)
        .arg(toDevice.forwarded)
        .arg(toDevice.dropped)
        .arg(toGateway.forwarded)
        .arg(toGateway.dropped);
}

} // namespace bridge
