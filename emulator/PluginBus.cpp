#include "PluginBus.h"

#include "Log.h"

#include <QCanBus>
#include <QCanBusFrame>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>

namespace emulator {
namespace {

QCanBusFrame ToQt(const protocol::BusFrame &frame)
{
    // Qt takes a remote frame's length code from its payload size.
    const int length = frame.dlc > 8 ? 8 : frame.dlc;
    QCanBusFrame qt(frame.id, frame.remote ? QByteArray(length, '\0')
                                           : QByteArray(reinterpret_cast<const char *>(frame.data.data()),
                                                        frame.DataBytes()));
    qt.setExtendedFrameFormat(frame.extended);
    if (frame.remote)
        qt.setFrameType(QCanBusFrame::RemoteRequestFrame);
    return qt;
}

protocol::BusFrame FromQt(const QCanBusFrame &qt)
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

// Some backends connect in the background. The gateway reports itself ready
// only once its buses are, or a frame sent at once would find no bus.
bool WaitUntilConnected(QCanBusDevice &device)
{
    constexpr int ConnectTimeoutMs = 10000;
    QEventLoop loop;
    QObject::connect(&device, &QCanBusDevice::stateChanged, &loop, [&loop](auto state) {
        if (state != QCanBusDevice::ConnectingState)
            loop.quit();
    });
    QTimer::singleShot(ConnectTimeoutMs, &loop, &QEventLoop::quit);
    if (device.state() == QCanBusDevice::ConnectingState)
        loop.exec();
    return device.state() == QCanBusDevice::ConnectedState;
}

} // namespace

std::unique_ptr<PluginBus> PluginBus::Open(const QString &plugin, const QString &interface,
                                           QString *error)
{
    std::unique_ptr<QCanBusDevice> device(
        QCanBus::instance()->createDevice(plugin, interface, error));
    if (!device)
        return nullptr;
    if (!device->connectDevice() || !WaitUntilConnected(*device)) {
        *error = device->errorString().isEmpty() ? QStringLiteral("not connected")
                                                 : device->errorString();
        return nullptr;
    }
    return std::unique_ptr<PluginBus>(new PluginBus(std::move(device), plugin + ':' + interface));
}

PluginBus::PluginBus(std::unique_ptr<QCanBusDevice> device, QString name)
    : device(std::move(device)), name(std::move(name))
{
    connect(this->device.get(), &QCanBusDevice::framesReceived, this, &PluginBus::ReadFrames);
    connect(this->device.get(), &QCanBusDevice::errorOccurred, this,
            [this] { Warn(QStringLiteral("%1: %2").arg(this->name, this->device->errorString())); });
}

bool PluginBus::Transmit(const protocol::BusFrame &frame)
{
    if (!device->writeFrame(ToQt(frame)))
        return false;
    emit Transmitted(frame);
    return true;
}

bool PluginBus::Inject(const protocol::BusFrame &frame)
{
    emit Received(frame);
    return true;
}

void PluginBus::SetTiming(const protocol::BitTiming &timing)
{
    // Many backends take the bit rate only from a privileged user or only
    // while disconnected; the bus then keeps the rate it has.
    device->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant(qRound(timing.BitRate())));
}

void PluginBus::ReadFrames()
{
    while (device->framesAvailable() > 0) {
        const QCanBusFrame qt = device->readFrame();
        if (qt.isValid() && (qt.frameType() == QCanBusFrame::DataFrame
                             || qt.frameType() == QCanBusFrame::RemoteRequestFrame))
            emit Received(FromQt(qt));
    }
}

} // namespace emulator
