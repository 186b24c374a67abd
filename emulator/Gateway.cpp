// SPDX-License-Identifier: GPL-3.0-or-later
#include "Gateway.h"

#include "AcceptanceFilter.h"
#include "AddressText.h"
#include "BitTiming.h"
#include "CanFrame.h"
#include "ConfigDatagrams.h"
#include "FrameTrace.h"
#include "Log.h"
#include "StateFile.h"

#include <QNetworkDatagram>

namespace emulator {
namespace {

constexpr int MaxDatagram = 65536;

// A device port whose pair P, P + 1 cannot be bound apart from the
// configuration port.
bool UsablePort(std::uint16_t port, std::uint16_t configPort)
{
    return port != 0 && port != 65535 && port != configPort && port + 1 != configPort;
}

} // namespace

Gateway::Gateway(const GatewayOptions &options, const protocol::TGatewayConfig &record, Buses buses)
    : options(options), listen(options.listen), record(record), buses(std::move(buses)),
      buffer(MaxDatagram, Qt::Uninitialized)
{
    for (int channel = 0; channel < 2; ++channel) {
        Channel &c = channels[std::size_t(channel)];
        c.flushTimer.setSingleShot(true);
        c.flushTimer.setInterval(options.batchWaitMs);
        connect(&c.flushTimer, &QTimer::timeout, this, [this, channel] { Flush(channel); });
        CanBus &bus = *this->buses.channel[std::size_t(channel)];
        bus.SetTiming({record.Can(channel).Btr0, record.Can(channel).Btr1});
        connect(&bus, &CanBus::Received, this,
                [this, channel](const protocol::BusFrame &frame) { FromBus(channel, frame); });
        connect(&bus, &CanBus::Transmitted, this,
                [this, channel](const protocol::BusFrame &frame) { SelfReceive(channel, frame); });
    }
    connect(&configSocket, &QUdpSocket::readyRead, this, &Gateway::ReadConfig);
}

platform::Expected<void> Gateway::Start()
{
    if (!UsablePort(record.DevUdpPort, options.configPort))
        return platform::Failure{QStringLiteral("the stored device port %1 leaves no room for CAN0 and CAN1 beside "
                                                "configuration port %2")
                                     .arg(record.DevUdpPort)
                                     .arg(options.configPort)};
    if (!configSocket.bind(listen, options.configPort, QAbstractSocket::DontShareAddress))
        return platform::Failure{QStringLiteral("cannot bind %1:%2: %3")
                                     .arg(options.listen)
                                     .arg(options.configPort)
                                     .arg(configSocket.errorString())};
    if (platform::Expected<void> bound = BindChannels(record.DevUdpPort); !bound)
        return bound;
    Log(QStringLiteral("listening on %1: %2").arg(options.listen, Describe()));
    return {};
}

platform::Expected<void> Gateway::BindChannels(std::uint16_t port)
{
    std::array<std::unique_ptr<QUdpSocket>, 2> sockets;
    for (int channel = 0; channel < 2; ++channel) {
        auto socket = std::make_unique<QUdpSocket>();
        const std::uint16_t channelPort = protocol::ChannelPort(port, channel);
        if (!socket->bind(listen, channelPort, QAbstractSocket::DontShareAddress))
            return platform::Failure{QStringLiteral("cannot bind %1:%2 for CAN%3: %4")
                                         .arg(options.listen)
                                         .arg(channelPort)
                                         .arg(channel)
                                         .arg(socket->errorString())};
        connect(socket.get(), &QUdpSocket::readyRead, this, [this, channel] { ReadHost(channel); });
        sockets[std::size_t(channel)] = std::move(socket);
    }
    for (int channel = 0; channel < 2; ++channel)
        channels[std::size_t(channel)].socket = std::move(sockets[std::size_t(channel)]);
    return {};
}

// The two pairs may overlap (4000 to 4001), so the old sockets go first; where
// the new pair cannot be bound, the channels go back to the old one.
platform::Expected<void> Gateway::MoveChannels(std::uint16_t to, std::uint16_t from)
{
    channels[0].socket.reset();
    channels[1].socket.reset();
    const platform::Expected<void> moved = BindChannels(to);
    if (moved)
        return moved;
    if (const platform::Expected<void> back = BindChannels(from); !back)
        return platform::Failure{moved.Error() + QStringLiteral(", and back at port %1: ").arg(from) + back.Error()};
    return platform::Failure{moved.Error() + QStringLiteral("; CAN0 stays at port %1").arg(from)};
}

void Gateway::ReadHost(int channel)
{
    QUdpSocket &socket = *channels[std::size_t(channel)].socket;
    ChannelCounters &count = counters.can[std::size_t(channel)];
    CanBus &bus = *buses.channel[std::size_t(channel)];
    while (socket.hasPendingDatagrams()) {
        const qint64 length = socket.readDatagram(buffer.data(), buffer.size());
        if (length < 0)
            break;
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(buffer.constData());
        const protocol::FrameRun run = protocol::SplitDatagram(bytes, std::size_t(length));
        if (run.count == 0) {
            ++count.malformed;
            continue;
        }
        ++count.hostDatagrams;
        count.hostFrames += run.count;
        for (std::size_t i = 0; i < run.count; ++i) {
            const protocol::BusFrame frame = protocol::FromRecord(run.Record(i));
            if (bus.Transmit(frame)) {
                ++count.toBus;
                Trace(channel, frame, "TX");
            } else {
                ++count.overflow;
                Trace(channel, frame, "TX-overflow");
            }
        }
    }
}

void Gateway::Generated(int channel, const protocol::BusFrame &frame)
{
    ChannelCounters &count = counters.can[std::size_t(channel)];
    if (buses.channel[std::size_t(channel)]->Inject(frame))
        ++count.generated;
    else
        ++count.generatorOverflow;
}

void Gateway::FromBus(int channel, const protocol::BusFrame &frame)
{
    ChannelCounters &count = counters.can[std::size_t(channel)];
    ++count.fromBus;
    if (!protocol::AcceptanceFilter::Of(record.Can(channel)).Accepts(frame)) {
        ++count.filtered;
        Trace(channel, frame, "RX-filtered");
        return;
    }
    Trace(channel, frame, "RX");
    ToHost(channel, frame);
}

void Gateway::SelfReceive(int channel, const protocol::BusFrame &frame)
{
    const protocol::TCanChannelConfig &settings = record.Can(channel);
    if (settings.SelfTxRx == 0 || !protocol::AcceptanceFilter::Of(settings).Accepts(frame))
        return;
    ++counters.can[std::size_t(channel)].selfReceived;
    Trace(channel, frame, "RX-self");
    ToHost(channel, frame);
}

void Gateway::ToHost(int channel, const protocol::BusFrame &frame)
{
    Channel &c = channels[std::size_t(channel)];
    const protocol::TCanFrame bytes = protocol::ToRecord(frame);
    c.batch.append(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    if (c.batch.size() >= qsizetype(options.batchRecords * protocol::FrameSize))
        Flush(channel);
    else if (!c.flushTimer.isActive())
        c.flushTimer.start();
}

void Gateway::Flush(int channel)
{
    Channel &c = channels[std::size_t(channel)];
    c.flushTimer.stop();
    if (c.batch.isEmpty() || !c.socket)
        return;
    ChannelCounters &count = counters.can[std::size_t(channel)];
    const QHostAddress to = Deliver(QHostAddress(platform::AddressText(record.HostIP)));
    if (c.socket->writeDatagram(c.batch, to, record.HostUdpPort) == c.batch.size()) {
        ++count.toHostDatagrams;
        count.toHostFrames += std::uint64_t(c.batch.size()) / protocol::FrameSize;
    } else {
        ++count.sendErrors;
    }
    c.batch.clear();
}

void Gateway::ReadConfig()
{
    while (configSocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = configSocket.receiveDatagram(MaxDatagram);
        const protocol::ConfigCommand command = protocol::ParseConfigCommand(datagram.data());
        switch (command.kind) {
        case protocol::ConfigCommand::Read:
            ++counters.configReads;
            configSocket.writeDatagram(protocol::ReplyDatagram({record, options.mac}),
                                       Deliver(datagram.senderAddress()),
                                       quint16(datagram.senderPort()));
            break;
        case protocol::ConfigCommand::Write:
            ++counters.configWrites;
            if (const platform::Expected<void> applied = Apply(command.record); !applied) {
                ++counters.configRefused;
                Warn(QStringLiteral("configuration write refused, the stored one stays: ") + applied.Error());
            }
            break;
        case protocol::ConfigCommand::Malformed:
            ++counters.configMalformed;
            break;
        }
    }
}

// A record that the gateway cannot use or cannot store is refused as a
// whole: the host reads back the record it had, and sees that the write did
// not hold.
platform::Expected<void> Gateway::Apply(const protocol::TGatewayConfig &written)
{
    if (written.HostUdpPort == 0)
        return platform::Failure{QStringLiteral("host port 0 is no port to send CAN traffic to")};
    // The channels are bound at the stored port.
    const std::uint16_t port = record.DevUdpPort;
    const bool moving = written.DevUdpPort != port;
    if (moving && !UsablePort(written.DevUdpPort, options.configPort))
        return platform::Failure{QStringLiteral("device port %1 leaves no room for CAN0 and CAN1 beside "
                                                "configuration port %2; CAN0 stays at port %3")
                                     .arg(written.DevUdpPort)
                                     .arg(options.configPort)
                                     .arg(port)};
    // What waits for the host goes out under the settings it was received with.
    Flush(0);
    Flush(1);
    if (moving) {
        if (platform::Expected<void> moved = MoveChannels(written.DevUdpPort, port); !moved)
            return moved;
    }
    if (!options.stateFile.isEmpty()) {
        if (platform::Expected<void> saved = SaveState(options.stateFile, written); !saved) {
            if (moving) {
                if (const platform::Expected<void> back = MoveChannels(port, written.DevUdpPort); !back)
                    return platform::Failure{saved.Error() + QStringLiteral("; ") + back.Error()};
            }
            return saved;
        }
    }
    record = written;
    for (int channel = 0; channel < 2; ++channel)
        buses.channel[std::size_t(channel)]->SetTiming(
            {record.Can(channel).Btr0, record.Can(channel).Btr1});
    Log(QStringLiteral("configuration written: ") + Describe());
    return {};
}

QHostAddress Gateway::Deliver(const QHostAddress &address) const
{
    // Bound to loopback, the gateway never sends a datagram off this machine.
    return listen.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : address;
}

void Gateway::Trace(int channel, const protocol::BusFrame &frame, const char *event) const
{
    if (options.verbose)
        TraceFrame(channel, frame, event);
}

QString Gateway::Describe() const
{
    const QString host = platform::AddressText(record.HostIP);
    QString text = QStringLiteral("CAN0 at port %1, CAN1 at %2, configuration at %3; host %4:%5")
                       .arg(channels[0].socket ? channels[0].socket->localPort() : 0)
                       .arg(channels[1].socket ? channels[1].socket->localPort() : 0)
                       .arg(options.configPort)
                       .arg(host)
                       .arg(record.HostUdpPort);
    if (listen.isLoopback())
        text += QStringLiteral(" (delivered to 127.0.0.1)");
    text += QStringLiteral("; device %1").arg(platform::AddressText(record.DevIP));
    for (int channel = 0; channel < 2; ++channel) {
        const protocol::TCanChannelConfig &can = record.Can(channel);
        const protocol::BitTiming timing{can.Btr0, can.Btr1};
        text += QStringLiteral("; CAN%1 %2 kbit/s, filter %3 %4/%5%6")
                    .arg(channel)
                    .arg(timing.BitRate() / 1000, 0, 'g', 6)
                    .arg(can.FilterMode ? "dual" : "single")
                    .arg(QString::number(can.AccCode, 16).rightJustified(8, QLatin1Char('0')).toUpper())
                    .arg(QString::number(can.AccMask, 16).rightJustified(8, QLatin1Char('0')).toUpper())
                    .arg(can.SelfTxRx ? ", self TX-RX" : "");
    }
    return text;
}

} // namespace emulator
