// SPDX-License-Identifier: GPL-3.0-or-later
#include "FerrixDevice.h"

#include "BitRateWriter.h"
#include "ConfigDatagrams.h"
#include "FerrixKeys.h"
#include "FerrixLog.h"
#include "HostLink.h"
#include "PendingCall.h"
#include "QtCanFrame.h"

#include <QCanBusDeviceInfo>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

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

// A port of the device: its parameter key (checked when set), the
// environment's variable, or the default.
platform::Expected<std::uint16_t> PortOf(const QCanBusDevice &device, QCanBusDevice::ConfigurationKey key,
                                         const char *variable, std::uint16_t fallback)
{
    const QVariant parameter = device.configurationParameter(key);
    if (parameter.isValid())
        return *Port(parameter);
    const QString text = QString::fromLocal8Bit(qgetenv(variable));
    if (text.isEmpty())
        return fallback;
    const std::optional<std::uint16_t> port = Port(text);
    if (!port)
        return platform::Failure{
            QStringLiteral("%1 holds '%2', which is no port from 1 to 65535").arg(QLatin1String(variable), text)};
    return *port;
}

// How long a device under a stream of frames waits before it looks for
// more: one wake a millisecond in place of one per datagram, at most that
// much later than at once.
constexpr std::chrono::milliseconds LookAgain(1);

// The most frames enqueued in one list. A device that fell behind catches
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
    // The receive thread and the pending call must let go of this device
    // before it goes.
    if (phase != Phase::Closed)
        close();
}

void FerrixDevice::setConfigurationParameter(ConfigurationKey key, const QVariant &value)
{
    // An int: the device's own keys lie beyond the enumeration.
    switch (int(key)) {
    case RawFilterKey: {
        platform::Expected<FrameFilter> parsed = FrameFilter::FromParameter(value);
        if (!parsed) {
            setError(parsed.Error(), ConfigurationError);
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
        // While connected the parameter changes once the gateway has it.
        if (value.isValid() && (phase == Phase::Connected || phase == Phase::WritingTiming)) {
            StartTimingWrite(value);
            return;
        }
        // While connecting it is written once connected.
        if (value.isValid() && phase == Phase::Readying)
            nextBitRate = value;
        break;
    default:
        break;
    }
    QCanBusDevice::setConfigurationParameter(key, value);
}

bool FerrixDevice::open()
{
    const platform::Expected<std::uint16_t> hostPort = PortOf(*this, HostPortKey, HostPortVariable, DefaultHostPort);
    if (!hostPort) {
        setError(hostPort.Error(), ConnectionError);
        return false;
    }
    const QVariant bitRate = configurationParameter(BitRateKey);
    if (!bitRate.isValid() && !HostLink::Lent(*hostPort)) {
        const platform::Expected<void> attached = Attach(*hostPort);
        if (!attached) {
            setError(attached.Error(), ConnectionError);
            return false;
        }
        phase = Phase::Connected;
        setState(ConnectedState);
        return true;
    }
    const std::uint16_t port = *hostPort;
    // Until the host port is free of another device's exchange, and the
    // timing written when there is one to write.
    PendingCall::Call ready = [port] {
        HostLink::AwaitReturn(port);
        return platform::Expected<void>();
    };
    if (bitRate.isValid()) {
        const platform::Expected<TimingWrite> write = TimingWriteOf(bitRate);
        if (!write) {
            setError(write.Error(), ConfigurationError);
            return false;
        }
        // From the host port, as the configurator sends, a gateway answers
        // wherever it answers; unless a device of this process uses it or
        // has lent it already.
        const bool lent = HostLink::Lend(port);
        ready = [channel = channel, write = *write, port, lent] {
            const platform::Expected<void> written =
                WriteTiming(channel, write.timing, write.configPort, lent ? port : 0);
            if (lent)
                HostLink::GiveBack(port);
            HostLink::AwaitReturn(port);
            return written;
        };
        qCDebug(ferrixLog, "%s connects once its bit rate of %s bit/s is written", qPrintable(channel.Name()),
                qPrintable(bitRate.toString()));
    }
    connectingHostPort = port;
    phase = Phase::Readying;
    pending = PendingCall::Start(std::move(ready), this,
                                 [this](const platform::Expected<void> &outcome) { ConnectOnceReady(outcome); });
    return true;
}

platform::Expected<FerrixDevice::TimingWrite> FerrixDevice::TimingWriteOf(const QVariant &bitRate) const
{
    const platform::Expected<protocol::BitTiming> timing = TimingForBitRate(bitRate);
    if (!timing)
        return platform::Failure{timing.Error()};
    const platform::Expected<std::uint16_t> configPort =
        PortOf(*this, ConfigPortKey, ConfigPortVariable, protocol::GatewayConfigPort);
    if (!configPort)
        return platform::Failure{configPort.Error()};
    return TimingWrite{*timing, *configPort};
}

platform::Expected<void> FerrixDevice::Attach(std::uint16_t hostPort)
{
    platform::Expected<std::shared_ptr<HostLink>> acquired = HostLink::Acquire(hostPort);
    if (!acquired)
        return platform::Failure{acquired.Error()};
    inbox = std::make_shared<ChannelInbox>(
        [this] { QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection); });
    if (const platform::Expected<void> attached = (*acquired)->Attach(channel.gateway, channel.channel, inbox);
        !attached) {
        inbox.reset();
        HostLink::Release(*acquired);
        return attached;
    }
    link = std::move(*acquired);
    qCDebug(ferrixLog, "%s listens at host port %u", qPrintable(channel.Name()), unsigned(hostPort));
    return {};
}

void FerrixDevice::ConnectOnceReady(const platform::Expected<void> &written)
{
    pending.reset();
    if (!written) {
        setError(written.Error(), ConfigurationError);
        close();
        return;
    }
    const platform::Expected<void> attached = Attach(connectingHostPort);
    if (!attached) {
        setError(attached.Error(), ConnectionError);
        close();
        return;
    }
    phase = Phase::Connected;
    setState(ConnectedState);
    SendKept();
    if (nextBitRate.isValid())
        StartTimingWrite(std::exchange(nextBitRate, QVariant()));
}

void FerrixDevice::StartTimingWrite(const QVariant &bitRate)
{
    if (phase == Phase::WritingTiming) {
        nextBitRate = bitRate;
        return;
    }
    const platform::Expected<TimingWrite> write = TimingWriteOf(bitRate);
    if (!write) {
        setError(write.Error(), ConfigurationError);
        return;
    }
    // The link holds the host port: the exchange takes another.
    phase = Phase::WritingTiming;
    pending = PendingCall::Start(
        [channel = channel, write = *write] { return WriteTiming(channel, write.timing, write.configPort, 0); },
        this,
        [this, bitRate](const platform::Expected<void> &written) { TimingWrittenWhileConnected(bitRate, written); });
}

void FerrixDevice::TimingWrittenWhileConnected(const QVariant &bitRate, const platform::Expected<void> &written)
{
    pending.reset();
    phase = Phase::Connected;
    if (written)
        QCanBusDevice::setConfigurationParameter(BitRateKey, bitRate);
    else
        setError(written.Error(), ConfigurationError);
    if (nextBitRate.isValid())
        StartTimingWrite(std::exchange(nextBitRate, QVariant()));
}

void FerrixDevice::SendKept()
{
    std::vector<QCanBusFrame> kept;
    kept.reserve(std::size_t(framesToWrite()));
    while (hasOutgoingFrames())
        kept.push_back(dequeueOutgoingFrame());
    if (!kept.empty())
        WriteFrames(kept.data(), kept.size());
}

void FerrixDevice::close()
{
    if (const std::shared_ptr<PendingCall> write = std::exchange(pending, nullptr)) {
        // Frames kept while connecting still go out once the device can
        // connect; a write started while connected goes on unreported.
        if (phase == Phase::WritingTiming || !hasOutgoingFrames()) {
            write->Cancel();
        } else if (const platform::Expected<void> written = write->Wait(); !written) {
            setError(written.Error(), ConfigurationError);
        } else if (const platform::Expected<void> attached = Attach(connectingHostPort); !attached) {
            setError(attached.Error(), ConnectionError);
        } else {
            phase = Phase::Connected;
            SendKept();
        }
    }
    nextBitRate = QVariant();
    while (hasOutgoingFrames())
        dequeueOutgoingFrame();
    if (link) {
        link->Detach(channel.gateway, channel.channel, inbox.get());
        HostLink::Release(link);
    }
    inbox.reset();
    again.stop();
    arrivals.clear();
    Rewind();
    consumed = released = echoesDropped = dropsReported = 0;
    phase = Phase::Closed;
    setState(UnconnectedState);
}

void FerrixDevice::Deliver()
{
    if (!inbox)
        return;
    if (AllEnqueued() && !TakeArrivals()) {
        ReleaseReadAndReportDrops();
        return;
    }
    Enqueue(AtOnce);
    again.start(AllEnqueued() ? LookAgain : std::chrono::milliseconds(0));
    ReleaseReadAndReportDrops();
}

void FerrixDevice::DeliverAll()
{
    if (!inbox)
        return;
    constexpr std::size_t Everything = SIZE_MAX;
    Enqueue(Everything);
    if (TakeArrivals()) {
        Enqueue(Everything);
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
    enqueued = 0;
}

bool FerrixDevice::AllEnqueued() const { return enqueued == current.count && arrivals.AtEnd(cursor); }

void FerrixDevice::Enqueue(std::size_t most)
{
    // The list keeps its buffer from one call to the next.
    frames.clear();
    std::size_t looked = 0;
    while (looked < most) {
        if (enqueued == current.count) {
            if (!arrivals.Next(cursor, current))
                break;
            enqueued = 0;
        }
        // One time stamp for all records of a datagram.
        const QCanBusFrame::TimeStamp stamp = Stamp(current.receivedNs);
        const std::size_t stop = enqueued + std::min(current.count - enqueued, most - looked);
        looked += stop - enqueued;
        for (; enqueued < stop; ++enqueued) {
            QCanBusFrame frame = platform::ToQtFrame(
                protocol::FromRecord(current.records + enqueued * protocol::FrameSize), payloads);
            frame.setTimeStamp(stamp);
            if (filter.Accepts(frame))
                frames.append(std::move(frame));
        }
    }
    consumed += looked;
    enqueueReceivedFrames(frames);
}

void FerrixDevice::ReleaseReadAndReportDrops()
{
    // What the program has not read yet may hold local echoes too, so this
    // is the least that has left.
    const std::uint64_t unread = std::uint64_t(framesAvailable());
    released = std::max(released, consumed - std::min(consumed, unread));
    const std::size_t kept = std::max(inbox->Release(released), std::size_t(unread));
    if (inbox->Dropped() + echoesDropped == dropsReported)
        return;
    if (kept > MostWaiting / 2) {
        // Nothing wakes the device when the program reads: it looks again.
        if (!again.isActive())
            again.start(LookAgain);
        return;
    }
    // Cleared first, so that a drop from now on wakes the device again.
    inbox->DropsReported();
    const std::uint64_t dropped = inbox->Dropped() + echoesDropped;
    const QString message = QStringLiteral("%1 received frames were dropped: the program fell %2 frames behind "
                                           "in reading %3")
                                .arg(dropped - dropsReported)
                                .arg(MostWaiting)
                                .arg(channel.Name());
    dropsReported = dropped;
    qCWarning(ferrixLog, "%s", qPrintable(message));
    setError(message, ReadError);
}

bool FerrixDevice::writeFrame(const QCanBusFrame &frame)
{
    return WriteFrames(&frame, 1) == 1;
}

std::size_t FerrixDevice::WriteFrames(const QCanBusFrame *frames, std::size_t count)
{
    if (phase == Phase::Closed || phase == Phase::Readying)
        return KeepUntilConnected(frames, count);
    TakeSendable(frames, count);
    const std::size_t written = SendTaken();
    if (written > 0)
        emit framesWritten(qint64(written));
    return written;
}

std::size_t FerrixDevice::KeepUntilConnected(const QCanBusFrame *frames, std::size_t count)
{
    if (phase != Phase::Readying) {
        setError(QStringLiteral("cannot write a frame: %1 is not connected").arg(channel.Name()), OperationError);
        return 0;
    }
    std::size_t kept = 0;
    for (const QCanBusFrame *frame = frames; frame != frames + count; ++frame) {
        const QString refusal = Refusal(*frame);
        if (!refusal.isEmpty()) {
            setError(refusal, WriteError);
        } else if (std::size_t(framesToWrite()) >= MostWaiting) {
            setError(QStringLiteral("%1 frames wait for %2 to connect already: no more are kept")
                         .arg(framesToWrite())
                         .arg(channel.Name()),
                     WriteError);
        } else {
            enqueueOutgoingFrame(*frame);
            ++kept;
        }
    }
    return kept;
}

void FerrixDevice::TakeSendable(const QCanBusFrame *frames, std::size_t count)
{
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
}

std::size_t FerrixDevice::SendTaken()
{
    QList<QCanBusFrame> echoes;
    const std::uint64_t echoesDroppedBefore = echoesDropped;
    const bool echo = configurationParameter(ReceiveOwnKey).toBool();
    std::size_t written = 0;
    for (std::size_t next = 0; next < outgoing.size();) {
        // The frames of one call went out together.
        const std::int64_t sentNs = NowNs();
        const platform::Expected<std::size_t> sent =
            link->Send(channel.gateway, channel.channel, outgoing.data() + next, outgoing.size() - next, inbox.get(), sentNs);
        if (!sent) {
            // The system refused this one; the rest are offered again.
            setError(sent.Error(), WriteError);
            ++next;
            continue;
        }
        if (echo)
            AddEchoes(next, *sent, sentNs, echoes);
        written += *sent;
        next += *sent;
    }
    if (!echoes.isEmpty()) {
        // Frames that arrived before these were sent come first.
        DeliverAll();
        enqueueReceivedFrames(echoes);
    }
    if (echoesDropped != echoesDroppedBefore)
        ReleaseReadAndReportDrops();
    return written;
}

void FerrixDevice::AddEchoes(std::size_t first, std::size_t count, std::int64_t sentNs, QList<QCanBusFrame> &echoes)
{
    const QCanBusFrame::TimeStamp sentAt = Stamp(sentNs);
    for (std::size_t i = first; i < first + count; ++i) {
        QCanBusFrame copy = *accepted[i];
        copy.setLocalEcho(true);
        copy.setTimeStamp(sentAt);
        if (!filter.Accepts(copy))
            continue;
        // Local echoes count against the frames a device keeps.
        if (std::size_t(framesAvailable()) + std::size_t(echoes.size()) < MostWaiting)
            echoes.append(std::move(copy));
        else
            ++echoesDropped;
    }
}

QString FerrixDevice::interpretErrorFrame(const QCanBusFrame &) { return {}; }

QCanBusDeviceInfo FerrixDevice::deviceInfo() const
{
    return createDeviceInfo(QStringLiteral("ferrix"), channel.Name(), QString(),
                            QStringLiteral("CAN%1 of the gateway at %2").arg(channel.channel).arg(channel.gateway.Text()),
                            QString(), channel.channel, false, false);
}

} // namespace canbus
