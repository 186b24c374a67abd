#include "FerrixDevice.h"

#include "BitRateWriter.h"
#include "ConfigDatagrams.h"
#include "FerrixKeys.h"
#include "HostLink.h"
#include "QtCanFrame.h"

#include <QCanBusDeviceInfo>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace canbus {
namespace {

QCanBusFrame::TimeStamp Stamp(std::int64_t ns)
{
    return {ns / 1000000000, ns % 1000000000 / 1000};
}

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Why the gateway cannot carry frame, or nothing when it can.
QString Refusal(const QCanBusFrame &frame)
{
    if (frame.payload().size() > 8)
        return QStringLiteral("a frame of %1 data bytes cannot be sent: the gateway carries at most 8")
            .arg(frame.payload().size());
    if (frame.hasFlexibleDataRateFormat())
        return QStringLiteral("a flexible-data-rate frame cannot be sent: the gateway carries classic CAN frames");
    if (frame.frameType() == QCanBusFrame::ErrorFrame)
        return QStringLiteral("an error frame cannot be sent: the gateway carries data and remote frames");
    if (!frame.isValid())
        return QStringLiteral("an invalid frame cannot be sent");
    return {};
}

std::optional<std::uint16_t> Port(const QVariant &value)
{
    bool ok = false;
    const uint port = value.toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return std::uint16_t(port);
}

// The host port the device listens on: its parameter, the environment's
// variable, or the default.
std::optional<std::uint16_t> HostPort(const QCanBusDevice &device, QString *error)
{
    const QVariant parameter = device.configurationParameter(HostPortKey);
    if (parameter.isValid())
        return Port(parameter);
    const QByteArray variable = qgetenv(HostPortVariable);
    if (variable.isEmpty())
        return DefaultHostPort;
    const std::optional<std::uint16_t> port = Port(QString::fromLocal8Bit(variable));
    if (!port)
        *error = QStringLiteral("%1 holds '%2', which is no port from 1 to 65535")
                     .arg(QLatin1String(HostPortVariable), QString::fromLocal8Bit(variable));
    return port;
}

// How long a device under a stream of frames waits before it looks for
// more: one wake a millisecond in place of one per datagram, at most that
// much later than at once.
constexpr std::chrono::milliseconds LookAgain(1);

// The most frames handed on in one list. A device that fell behind catches
// up in lists this long, which the heap serves again and again, not in one
// of everything waiting, which grows fresh memory each time and so falls
// further behind.
constexpr std::size_t AtOnce = 1024;

} // namespace

FerrixDevice::FerrixDevice(const platform::GatewayChannel &channel) : channel(channel)
{
    again.setSingleShot(true);
    again.setTimerType(Qt::PreciseTimer);
    connect(&again, &QTimer::timeout, this, &FerrixDevice::Deliver);
}

FerrixDevice::~FerrixDevice()
{
    // The receive thread must let go of this device before it goes.
    if (link)
        close();
}

void FerrixDevice::setConfigurationParameter(ConfigurationKey key, const QVariant &value)
{
    // An int: the device's own keys lie beyond the enumeration.
    switch (int(key)) {
    case RawFilterKey: {
        QString error;
        std::optional<FrameFilter> parsed = FrameFilter::FromParameter(value, &error);
        if (!parsed) {
            setError(error, ConfigurationError);
            return;
        }
        filter = std::move(*parsed);
        break;
    }
    case CanFdKey:
        if (value.toBool()) {
            setError(QStringLiteral("the gateway carries classic CAN frames only, not flexible data rate"),
                     ConfigurationError);
            return;
        }
        break;
    case HostPortKey:
    case ConfigPortKey:
        if (value.isValid() && !Port(value)) {
            setError(QStringLiteral("a port is a number from 1 to 65535, not '%1'").arg(value.toString()),
                     ConfigurationError);
            return;
        }
        break;
    case BitRateKey:
        // The link holds the host port now: the exchange takes another.
        if (value.isValid() && state() == ConnectedState && !ApplyBitRate(value, 0))
            return;
        break;
    default:
        break;
    }
    QCanBusDevice::setConfigurationParameter(key, value);
}

bool FerrixDevice::open()
{
    QString error;
    const std::optional<std::uint16_t> hostPort = HostPort(*this, &error);
    if (!hostPort) {
        setError(error, ConnectionError);
        return false;
    }
    // From the host port, as the configurator sends, a gateway answers
    // wherever it answers; unless a device of this process holds it already.
    const QVariant bitRate = configurationParameter(BitRateKey);
    if (bitRate.isValid() && !ApplyBitRate(bitRate, HostLink::InUse(*hostPort) ? 0 : *hostPort))
        return false;
    link = HostLink::Acquire(*hostPort, channel.gateway, &error);
    if (!link) {
        setError(error, ConnectionError);
        return false;
    }
    inbox = std::make_shared<ChannelInbox>(
        [this] { QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection); });
    link->Attach(channel.channel, inbox);
    setState(ConnectedState);
    return true;
}

void FerrixDevice::close()
{
    if (link) {
        link->Detach(channel.channel, inbox.get());
        HostLink::Release(link);
    }
    inbox.reset();
    again.stop();
    arrivals.clear();
    Rewind();
    setState(UnconnectedState);
}

void FerrixDevice::Deliver()
{
    if (!inbox || (AllHandedOn() && !TakeArrivals()))
        return;
    HandOn(AtOnce);
    again.start(AllHandedOn() ? LookAgain : std::chrono::milliseconds(0));
}

void FerrixDevice::DeliverAll()
{
    if (!inbox)
        return;
    constexpr std::size_t Everything = SIZE_MAX;
    HandOn(Everything);
    if (TakeArrivals()) {
        HandOn(Everything);
        again.start(LookAgain);
    }
}

bool FerrixDevice::TakeArrivals()
{
    Rewind();
    return inbox->Take(arrivals);
}

void FerrixDevice::Rewind()
{
    cursor = {};
    current = {};
    handed = 0;
}

bool FerrixDevice::AllHandedOn() const { return handed == current.count && arrivals.AtEnd(cursor); }

void FerrixDevice::HandOn(std::size_t most)
{
    // The list keeps its room from one call to the next.
    frames.clear();
    for (std::size_t looked = 0; looked < most;) {
        if (handed == current.count) {
            if (!arrivals.Next(cursor, current))
                break;
            handed = 0;
        }
        // One time stamp for all records of a datagram.
        const QCanBusFrame::TimeStamp stamp = Stamp(current.receivedNs);
        const std::size_t stop = handed + std::min(current.count - handed, most - looked);
        looked += stop - handed;
        for (; handed < stop; ++handed) {
            QCanBusFrame frame = platform::ToQtFrame(
                protocol::FromRecord(current.records + handed * protocol::FrameSize), payloads);
            frame.setTimeStamp(stamp);
            if (filter.Accepts(frame))
                frames.append(std::move(frame));
        }
    }
    enqueueReceivedFrames(frames);
}

bool FerrixDevice::writeFrame(const QCanBusFrame &frame)
{
    return WriteFrames(&frame, 1) == 1;
}

std::size_t FerrixDevice::WriteFrames(const QCanBusFrame *frames, std::size_t count)
{
    if (state() != ConnectedState) {
        setError(QStringLiteral("cannot write a frame: %1 is not connected").arg(channel.Name()),
                 OperationError);
        return 0;
    }
    outgoing.clear();
    accepted.clear();
    for (const QCanBusFrame *frame = frames; frame != frames + count; ++frame) {
        const QString refusal = Refusal(*frame);
        if (!refusal.isEmpty()) {
            setError(refusal, WriteError);
            continue;
        }
        outgoing.push_back(protocol::ToRecord(platform::FromQtFrame(*frame)));
        accepted.push_back(frame);
    }
    QList<QCanBusFrame> echoes;
    const bool echo = configurationParameter(ReceiveOwnKey).toBool();
    std::size_t written = 0;
    for (std::size_t next = 0; next < outgoing.size();) {
        QString error;
        const std::size_t sent = link->Send(channel.channel, outgoing.data() + next, outgoing.size() - next, &error);
        if (echo && sent > 0) {
            // The frames of one call went out together.
            const QCanBusFrame::TimeStamp sentAt = Stamp(NowNs());
            for (std::size_t i = next; i < next + sent; ++i) {
                QCanBusFrame copy = *accepted[i];
                copy.setLocalEcho(true);
                copy.setTimeStamp(sentAt);
                if (filter.Accepts(copy))
                    echoes.append(std::move(copy));
            }
        }
        written += sent;
        next += sent;
        if (next < outgoing.size()) {
            // The system refused this one; the rest are offered again.
            setError(error, WriteError);
            ++next;
        }
    }
    if (!echoes.isEmpty()) {
        // Frames that arrived before these were sent come first.
        DeliverAll();
        enqueueReceivedFrames(echoes);
    }
    if (written > 0)
        emit framesWritten(qint64(written));
    return written;
}

bool FerrixDevice::ApplyBitRate(const QVariant &value, std::uint16_t listenPort)
{
    const QVariant configPort = configurationParameter(ConfigPortKey);
    const BitRateOutcome outcome = WriteBitRate(
        channel, value, configPort.isValid() ? std::uint16_t(configPort.toUInt()) : protocol::GatewayConfigPort,
        listenPort);
    if (outcome.error == NoError)
        return true;
    setError(outcome.message, outcome.error);
    return false;
}

QString FerrixDevice::interpretErrorFrame(const QCanBusFrame &) { return {}; }

QCanBusDeviceInfo FerrixDevice::deviceInfo() const
{
    return createDeviceInfo(QStringLiteral("ferrix"), channel.Name(), QString(),
                            QStringLiteral("CAN%1 of the gateway at %2").arg(channel.channel).arg(channel.gateway.Text()),
                            QString(), channel.channel, false, false);
}

} // namespace canbus
