// SPDX-License-Identifier: GPL-3.0-or-later
#include "CanFrame.h"
#include "DatagramSlots.h"
#include "GatewayReceiver.h"
#include "Ports.h"
#include "UdpPeer.h"

#include <QTest>
#include <QUdpSocket>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using traffic::GatewayReceiver;
using traffic::RecordRun;

namespace {

struct Run {
    int channel;
    QByteArray records;
    qint64 arrivedNs;
    std::size_t gateway;
};

// What a receiver handed its sink, kept for the test thread.
class Collected {
public:
    GatewayReceiver::Sink Sink()
    {
        return [this](const RecordRun *runs, std::size_t count) {
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < count; ++i)
                got.push_back({runs[i].channel,
                               QByteArray(reinterpret_cast<const char *>(runs[i].records),
                                          int(runs[i].count * protocol::FrameSize)),
                               runs[i].arrivedNs, runs[i].gateway});
            arrived.notify_all();
        };
    }

    // Waits until a run whose first record is marker has arrived, and
    // returns every run before it; none when the marker never came.
    std::optional<std::vector<Run>> UntilMarker(const QByteArray &marker)
    {
        std::unique_lock lock(mutex);
        const auto has = [&] {
            return std::any_of(got.begin(), got.end(),
                               [&](const Run &run) { return run.records.startsWith(marker); });
        };
        arrived.wait_for(lock, std::chrono::seconds(10), has);
        std::vector<Run> before;
        for (const Run &run : got) {
            if (run.records.startsWith(marker))
                return before;
            before.push_back(run);
        }
        return std::nullopt;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Run> got;
};

QByteArray Records(int count, char fill)
{
    return QByteArray(count * int(protocol::FrameSize), fill);
}

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The system stamps datagrams as they arrive only a moment after the first
// socket asks it to; until then it stamps each when it is read. Waits until
// a probe that waited in the socket bears a time before its read.
bool StampsOnArrival(platform::UdpSocket &socket, testsupport::UdpPeer &from)
{
    platform::DatagramSlots room(1, protocol::DatagramBufferSize);
    for (int probe = 0; probe < 10000; ++probe) {
        if (!from.Send(Records(1, 0), socket.LocalPort(), 0) || !socket.WaitForDatagram(10000))
            return false;
        const qint64 read = NowNs();
        if (socket.ReceiveMany(room).status == platform::Received::Datagram && room.At(0).arrivedNs != 0
            && room.At(0).arrivedNs <= read)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A socket on a free port with a receiver for the gateway peer's two ports.
struct Receiving {
    explicit Receiving(const testsupport::UdpPeer &gateway, Collected &collected)
        : socket(platform::UdpSocket::Open())
    {
        socket->Bind(0);
        receiver = std::make_unique<GatewayReceiver>(
            socket, platform::SocketAddress{platform::InetAddr(QStringLiteral("127.0.0.1")),
                                            gateway.Port(0)},
            collected.Sink());
    }
    ~Receiving()
    {
        socket->Release();
        receiver.reset();
    }
    quint16 Port() const { return socket->LocalPort(); }

    std::shared_ptr<platform::UdpSocket> socket;
    std::unique_ptr<GatewayReceiver> receiver;
};

// Senders in the places of several gateways: 127.0.0.2 and 127.0.0.3 at
// ports P to P + 3, and 127.0.0.4 at P, all on free ports.
struct Senders {
    Senders()
    {
        const QStringList addresses{"127.0.0.2", "127.0.0.3", "127.0.0.4"};
        for (int attempt = 0; attempt < 50 && sockets.empty(); ++attempt) {
            devicePort = testsupport::FreePortPair();
            for (const QString &address : addresses)
                for (int offset = 0; offset < (address == addresses[2] ? 1 : 4); ++offset) {
                    auto socket = std::make_unique<QUdpSocket>();
                    if (!socket->bind(QHostAddress(address), quint16(devicePort + offset))) {
                        sockets.clear();
                        break;
                    }
                    sockets.emplace(address + ':' + QString::number(offset), std::move(socket));
                }
        }
    }
    // Sends from the socket at address, port P + offset, to 127.0.0.1:to.
    bool Send(const QString &address, int offset, const QByteArray &data, quint16 to)
    {
        const auto found = sockets.find(address + ':' + QString::number(offset));
        return found != sockets.end()
            && found->second->writeDatagram(data, QHostAddress::LocalHost, to) == data.size();
    }

    quint16 devicePort = 0;
    std::map<QString, std::unique_ptr<QUdpSocket>> sockets;
};

} // namespace

class TestGatewayReceiver : public QObject {
    Q_OBJECT
private slots:
    void keepsWholeRunsFromTheGateway_data();
    void keepsWholeRunsFromTheGateway();
    void setOfGatewaysIsToldApart_data();
    void setOfGatewaysIsToldApart();
    void streamsOfSeveralGatewaysKeepTheirOrder();
    void setChangesWhileItRuns();
    void arrivalTimeIsTheSystems();
    void countsWhatTheSystemDropped();
};

void TestGatewayReceiver::keepsWholeRunsFromTheGateway_data()
{
    QTest::addColumn<QString>("source"); // "can0", "can1", "other port", "other address"
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("channel"); // -1: dropped
    QTest::newRow("one record on CAN0") << "can0" << 13 << 0;
    QTest::newRow("one record on CAN1") << "can1" << 13 << 1;
    QTest::newRow("1000 records") << "can0" << 13000 << 0;
    QTest::newRow("1001 records") << "can0" << 13013 << -1;
    QTest::newRow("empty") << "can0" << 0 << -1;
    QTest::newRow("12 bytes") << "can1" << 12 << -1;
    QTest::newRow("27 bytes") << "can1" << 27 << -1;
    QTest::newRow("from the gateway's address, another port") << "other port" << 13 << -1;
    QTest::newRow("from another address, CAN0's port") << "other address" << 13 << -1;
}

void TestGatewayReceiver::keepsWholeRunsFromTheGateway()
{
    QFETCH(QString, source);
    QFETCH(int, bytes);
    QFETCH(int, channel);
    testsupport::UdpPeer gateway(3);
    QVERIFY(gateway.IsBound());
    Collected collected;
    Receiving receiving(gateway, collected);
    const QByteArray sent(bytes, '\x05');
    if (source == QLatin1String("other address")) {
        testsupport::UdpPeer stranger(QHostAddress(QStringLiteral("127.0.0.2")), gateway.Port(0));
        if (!stranger.IsBound())
            QSKIP("CAN0's port is taken on 127.0.0.2");
        QVERIFY(stranger.Send(sent, receiving.Port()));
    } else {
        const int from = source == QLatin1String("can1") ? 1 : source == QLatin1String("can0") ? 0 : 2;
        QVERIFY(gateway.Send(sent, receiving.Port(), from));
    }
    const QByteArray marker = Records(1, '\x7E');
    QVERIFY(gateway.Send(marker, receiving.Port(), 0));
    const std::optional<std::vector<Run>> runs = collected.UntilMarker(marker);
    QVERIFY2(runs, "the marker sent after it never came");
    // Only what another sender sent counts as a stranger's, and the first
    // stranger is named.
    const bool stranger = source.startsWith(QLatin1String("other"));
    QCOMPARE(receiving.receiver->Strangers(), quint64(stranger ? 1 : 0));
    const std::optional<platform::SocketAddress> first = receiving.receiver->FirstStranger();
    QCOMPARE(first.has_value(), stranger);
    if (stranger) {
        const bool otherAddress = source == QLatin1String("other address");
        QCOMPARE(first->ip, platform::InetAddr(otherAddress ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.1")));
        QCOMPARE(first->port, otherAddress ? gateway.Port(0) : gateway.Port(2));
    }
    if (channel < 0) {
        QVERIFY(runs->empty());
        return;
    }
    QCOMPARE(int(runs->size()), 1);
    QCOMPARE(runs->at(0).channel, channel);
    QCOMPARE(runs->at(0).records, sent);
}

// The gateways of one receiver: two on one device port at two addresses,
// and a third at the first one's address on the ports after its own.
std::vector<platform::GatewayAddress> ThreeGateways(quint16 devicePort)
{
    return {{platform::InetAddr(QStringLiteral("127.0.0.2")), devicePort},
            {platform::InetAddr(QStringLiteral("127.0.0.3")), devicePort},
            {platform::InetAddr(QStringLiteral("127.0.0.2")), quint16(devicePort + 2)}};
}

void TestGatewayReceiver::setOfGatewaysIsToldApart_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("offset"); // the sender's port, from P
    QTest::addColumn<int>("gateway"); // -1: a stranger's
    QTest::addColumn<int>("channel");
    QTest::newRow("first gateway, CAN0") << "127.0.0.2" << 0 << 0 << 0;
    QTest::newRow("first gateway, CAN1") << "127.0.0.2" << 1 << 0 << 1;
    QTest::newRow("second gateway: another address, the same port") << "127.0.0.3" << 0 << 1 << 0;
    QTest::newRow("second gateway, CAN1") << "127.0.0.3" << 1 << 1 << 1;
    QTest::newRow("third gateway: the first's address, its next ports") << "127.0.0.2" << 2 << 2 << 0;
    QTest::newRow("third gateway, CAN1") << "127.0.0.2" << 3 << 2 << 1;
    QTest::newRow("the second's address, the third's port") << "127.0.0.3" << 3 << -1 << 0;
    QTest::newRow("an address of no gateway") << "127.0.0.4" << 0 << -1 << 0;
}

// Each datagram is its sender's: the gateway whose address and CAN0 or CAN1
// port it comes from, after a datagram of another gateway or not.
void TestGatewayReceiver::setOfGatewaysIsToldApart()
{
    QFETCH(QString, address);
    QFETCH(int, offset);
    QFETCH(int, gateway);
    QFETCH(int, channel);
    Senders senders;
    QVERIFY2(!senders.sockets.empty(), "no free ports on 127.0.0.2 to 127.0.0.4");
    Collected collected;
    auto socket = platform::UdpSocket::Open();
    QVERIFY(socket->Bind(0));
    auto receiver = std::make_unique<GatewayReceiver>(socket, ThreeGateways(senders.devicePort), collected.Sink());
    const QByteArray before = Records(1, '\x01');
    const QByteArray sent = Records(2, '\x05');
    const QByteArray marker = Records(1, '\x7E');
    QVERIFY(senders.Send("127.0.0.3", 1, before, socket->LocalPort()));
    QVERIFY(senders.Send(address, offset, sent, socket->LocalPort()));
    QVERIFY(senders.Send("127.0.0.3", 1, marker, socket->LocalPort()));
    const std::optional<std::vector<Run>> runs = collected.UntilMarker(marker);
    const std::uint64_t strangers = receiver->Strangers();
    const std::optional<platform::SocketAddress> first = receiver->FirstStranger();
    socket->Release();
    receiver.reset();
    QVERIFY2(runs, "the marker never came");
    QCOMPARE(strangers, quint64(gateway < 0 ? 1 : 0));
    QCOMPARE(int(runs->size()), gateway < 0 ? 1 : 2);
    QCOMPARE(runs->at(0).gateway, std::size_t(1));
    QCOMPARE(runs->at(0).channel, 1);
    if (gateway < 0) {
        QVERIFY(first);
        QCOMPARE(first->ip, platform::InetAddr(address));
        QCOMPARE(first->port, quint16(senders.devicePort + offset));
        return;
    }
    QCOMPARE(int(runs->at(1).gateway), gateway);
    QCOMPARE(runs->at(1).channel, channel);
    QCOMPARE(runs->at(1).records, sent);
}

// Datagrams of six senders in turn, each numbered: each is handed on as its
// sender's, in the order sent.
void TestGatewayReceiver::streamsOfSeveralGatewaysKeepTheirOrder()
{
    Senders senders;
    QVERIFY2(!senders.sockets.empty(), "no free ports on 127.0.0.2 to 127.0.0.4");
    Collected collected;
    auto socket = platform::UdpSocket::Open();
    QVERIFY(socket->Bind(0));
    auto receiver = std::make_unique<GatewayReceiver>(socket, ThreeGateways(senders.devicePort), collected.Sink());
    struct From {
        const char *address;
        int offset;
        std::size_t gateway;
        int channel;
    };
    const From from[] = {{"127.0.0.2", 0, 0, 0}, {"127.0.0.3", 1, 1, 1}, {"127.0.0.2", 3, 2, 1},
                         {"127.0.0.2", 1, 0, 1}, {"127.0.0.3", 0, 1, 0}, {"127.0.0.2", 2, 2, 0}};
    constexpr int Count = 600;
    for (int i = 0; i < Count; ++i) {
        // A run of one to three datagrams from each sender before the next.
        const From &sender = from[(i / (1 + i % 3)) % 6];
        QByteArray record = Records(1, 0);
        record[0] = char(i >> 8);
        record[1] = char(i);
        record[2] = char(&sender - from);
        QVERIFY(senders.Send(sender.address, sender.offset, record, socket->LocalPort()));
    }
    const QByteArray marker = Records(1, '\x7E');
    QVERIFY(senders.Send("127.0.0.2", 0, marker, socket->LocalPort()));
    const std::optional<std::vector<Run>> runs = collected.UntilMarker(marker);
    socket->Release();
    receiver.reset();
    QVERIFY2(runs, "the marker never came");
    QCOMPARE(int(runs->size()), Count);
    for (int i = 0; i < Count; ++i) {
        const Run &run = runs->at(std::size_t(i));
        QCOMPARE((quint8(run.records[0]) << 8) | quint8(run.records[1]), i);
        const From &sender = from[std::size_t(run.records[2])];
        QCOMPARE(run.gateway, sender.gateway);
        QCOMPARE(run.channel, sender.channel);
    }
}

// Gateways added to a receiver that started with none are told apart from
// the next receive on, and a removed one's datagrams are a stranger's; the
// number of a removed gateway is never given again, so that a run of it
// cannot pass for another gateway's.
void TestGatewayReceiver::setChangesWhileItRuns()
{
    Senders senders;
    QVERIFY2(!senders.sockets.empty(), "no free ports on 127.0.0.2 to 127.0.0.4");
    Collected collected;
    auto socket = platform::UdpSocket::Open();
    QVERIFY(socket->Bind(0));
    auto receiver = std::make_unique<GatewayReceiver>(socket, std::vector<platform::GatewayAddress>{},
                                                      collected.Sink());
    const auto at = [&](const char *address, int offset) {
        return platform::GatewayAddress{platform::InetAddr(QLatin1String(address)),
                                        quint16(senders.devicePort + offset)};
    };
    const std::size_t first = receiver->Add(at("127.0.0.2", 0));
    const QByteArray added = Records(1, '\x01');
    const QByteArray firstMarker = Records(1, '\x7D');
    QVERIFY(senders.Send("127.0.0.2", 1, added, socket->LocalPort()));
    QVERIFY(senders.Send("127.0.0.2", 0, firstMarker, socket->LocalPort()));
    QVERIFY2(collected.UntilMarker(firstMarker), "the first marker never came");

    const std::size_t second = receiver->Add(at("127.0.0.3", 0));
    receiver->Remove(first);
    const std::size_t third = receiver->Add(at("127.0.0.2", 2));
    const QByteArray removed = Records(1, '\x02');
    const QByteArray moved = Records(1, '\x03');
    const QByteArray other = Records(1, '\x04');
    const QByteArray marker = Records(1, '\x7E');
    QVERIFY(senders.Send("127.0.0.2", 0, removed, socket->LocalPort()));
    QVERIFY(senders.Send("127.0.0.2", 2, moved, socket->LocalPort()));
    QVERIFY(senders.Send("127.0.0.3", 1, other, socket->LocalPort()));
    QVERIFY(senders.Send("127.0.0.3", 0, marker, socket->LocalPort()));
    const std::optional<std::vector<Run>> runs = collected.UntilMarker(marker);
    const std::uint64_t strangers = receiver->Strangers();
    const std::optional<platform::SocketAddress> stranger = receiver->FirstStranger();
    socket->Release();
    receiver.reset();
    QVERIFY2(runs, "the marker never came");
    QCOMPARE(std::set<std::size_t>({first, second, third}).size(), std::size_t(3));
    struct Expected {
        QByteArray records;
        std::size_t gateway;
        int channel;
    };
    const Expected expected[] = {{added, first, 1}, {firstMarker, first, 0}, {moved, third, 0}, {other, second, 1}};
    QCOMPARE(runs->size(), std::size(expected));
    for (std::size_t i = 0; i < runs->size(); ++i) {
        QCOMPARE(runs->at(i).records, expected[i].records);
        QCOMPARE(runs->at(i).gateway, expected[i].gateway);
        QCOMPARE(runs->at(i).channel, expected[i].channel);
    }
    QCOMPARE(strangers, quint64(1));
    QVERIFY(stranger);
    QCOMPARE(stranger->ip, platform::InetAddr(QStringLiteral("127.0.0.2")));
    QCOMPARE(stranger->port, senders.devicePort);
}

// Records that wait in the socket before the receiver starts bear the time
// they arrived, not the time they were read.
void TestGatewayReceiver::arrivalTimeIsTheSystems()
{
    testsupport::UdpPeer gateway(2);
    auto socket = platform::UdpSocket::Open();
    QVERIFY(socket->Bind(0));
    socket->EnableArrivalTimes();
    QVERIFY(StampsOnArrival(*socket, gateway));
    const qint64 sent = NowNs();
    QVERIFY(gateway.Send(Records(2, 1), socket->LocalPort(), 1));
    QVERIFY(socket->WaitForDatagram(10000));
    const qint64 started = NowNs();
    Collected collected;
    auto receiver = std::make_unique<GatewayReceiver>(
        socket, platform::SocketAddress{platform::InetAddr(QStringLiteral("127.0.0.1")), gateway.Port(0)},
        collected.Sink());
    const QByteArray marker = Records(1, '\x7E');
    QVERIFY(gateway.Send(marker, socket->LocalPort(), 0));
    const std::optional<std::vector<Run>> runs = collected.UntilMarker(marker);
    socket->Release();
    receiver.reset();
    QVERIFY2(runs, "the marker never came");
    QCOMPARE(int(runs->size()), 1);
    QVERIFY2(runs->at(0).arrivedNs >= sent && runs->at(0).arrivedNs <= started,
             qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(runs->at(0).arrivedNs).arg(sent).arg(started)));
}

// Datagrams sent while nothing reads and the buffer is tiny are dropped by
// the system, and the socket's drop count says how many.
void TestGatewayReceiver::countsWhatTheSystemDropped()
{
    testsupport::UdpPeer gateway(2);
    auto socket = platform::UdpSocket::Open();
    QVERIFY(socket->Bind(0));
    socket->SetReceiveBuffer(1);
    const quint16 port = socket->LocalPort();
    const int sent = 500;
    for (int i = 0; i < sent; ++i)
        QVERIFY(gateway.Send(Records(20, char(i)), port, 0));
    Collected collected;
    auto receiver = std::make_unique<GatewayReceiver>(
        socket, platform::SocketAddress{platform::InetAddr(QStringLiteral("127.0.0.1")), gateway.Port(0)},
        collected.Sink());
    const QByteArray marker = Records(1, '\x7E');
    QVERIFY(gateway.Send(marker, port, 0));
    const std::optional<std::vector<Run>> kept = collected.UntilMarker(marker);
    const std::uint32_t dropped = socket->Drops();
    socket->Release();
    receiver.reset();
    QVERIFY2(kept, "the marker never came");
    QVERIFY(kept->size() < std::size_t(sent));
    QCOMPARE(int(dropped), sent - int(kept->size()));
}

QTEST_GUILESS_MAIN(TestGatewayReceiver)
#include "tst_gatewayreceiver.moc"
