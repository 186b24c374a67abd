// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-cli scan against gateway processes and answering sockets on
// loopback addresses of 127.0.7.0/24, which no other test listens on, all at
// one configuration port that was free on every address: nothing but what a
// test starts here can answer a scan at it.
#include "CliRun.h"
#include "ConfigDatagrams.h"
#include "GatewayProcess.h"
#include "Ports.h"
#include "UdpPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTest>
#include <functional>
#include <QUdpSocket>
#include <memory>

using clitest::CliProcess;
using clitest::CliResult;
using clitest::RunCli;
using gatewaytest::GatewayProcess;

namespace {

QHostAddress Bench(int host) { return QHostAddress(QStringLiteral("127.0.7.%1").arg(host)); }

// A gateway on 127.0.7.host whose every setting says which one it is.
std::unique_ptr<GatewayProcess> BenchGateway(int host, quint16 configPort)
{
    protocol::TGatewayConfig record = protocol::DefaultConfig();
    record.DevIP = {127, 0, 7, std::uint8_t(host)};
    record.HostIP = {127, 0, 0, 1};
    record.HostUdpPort = quint16(5000 + host);
    record.DevUdpPort = testsupport::FreePortPair();
    record.Can0.FilterMode = host % 2;
    record.Can0.Btr0 = 0x00; // 1000 kbit/s
    record.Can1.Btr0 = 0x00; // 500 kbit/s
    record.Can1.Btr1 = 0x1C;
    record.Can1.FilterMode = 1;
    auto gateway = std::make_unique<GatewayProcess>(record);
    gateway->SetConfigPort(configPort);
    return gateway;
}

QStringList Scan(quint16 configPort, const QStringList &ranges, const QStringList &more = {})
{
    return QStringList{QStringLiteral("scan"), QStringLiteral("-P"), QString::number(testsupport::FreeUdpPort()),
                       QStringLiteral("--config-port"), QString::number(configPort), QStringLiteral("--timeout"),
                       QStringLiteral("300")}
        + more + ranges;
}

// A socket at 127.0.7.host:port that hands each read request it gets to
// answer, while the test's event loop runs.
class FakeGateway {
public:
    FakeGateway(int host, quint16 port, std::function<void(QUdpSocket &, const QNetworkDatagram &, int)> answer)
        : answer(std::move(answer))
    {
        bound = socket.bind(Bench(host), port, QAbstractSocket::DontShareAddress);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket.receiveDatagram();
                received << datagram.data();
                this->answer(socket, datagram, ++requests);
            }
        });
    }
    bool bound = false;
    int requests = 0;
    QList<QByteArray> received;
    QUdpSocket socket;

private:
    std::function<void(QUdpSocket &, const QNetworkDatagram &, int)> answer;
};

QByteArray Reply(const std::array<std::uint8_t, 4> &deviceIp, std::uint8_t macEnd)
{
    protocol::TGatewayConfig record = protocol::DefaultConfig();
    record.DevIP = deviceIp;
    return protocol::ReplyDatagram({record, {0x02, 0xEE, 0, 0, 0, macEnd}});
}

} // namespace

class TestCliScan : public QObject {
    Q_OBJECT
private slots:
    void findsTheGatewaysStarted();
    void listsThemAsJson();
    void oddAnswersAreSaidAsSuch();
    void junkOfAReplysSizeIsNoGateway();
    void silentAddressesCostThePacing();
    void hostPortTaken();
};

void TestCliScan::findsTheGatewaysStarted()
{
    const quint16 configPort = testsupport::FreeUdpPort();
    std::vector<std::unique_ptr<GatewayProcess>> gateways;
    for (const int host : {2, 3, 5}) {
        gateways.push_back(BenchGateway(host, configPort));
        QVERIFY(gateways.back()->Start({"--listen", Bench(host).toString(), "--mac",
                                        QStringLiteral("02:00:00:00:07:%1").arg(host, 2, 10, QLatin1Char('0'))}));
    }
    const CliResult result = RunCli(Scan(configPort, {"127.0.7.0/28"}));
    QCOMPARE(result.exitCode, 0);
    // Each of the 14 addresses once, the 11 that were silent once more.
    QCOMPARE(result.errors, QStringLiteral("corvane-cli scan: asked 14 addresses with 25 requests: 3 answers, 0 other "
                                           "datagrams ignored\n"));
    const auto row = [&](int index, int host) {
        return QStringLiteral("127.0.7.%1        02:00:00:00:07:0%1   ").arg(host)
            + QString::number(gateways[std::size_t(index)]->DevicePort()).leftJustified(13)
            + QStringLiteral("127.0.0.1:%1         1000000 ").arg(5000 + host)
            + (host % 2 ? QStringLiteral("dual  ") : QStringLiteral("single")) + QStringLiteral("  500000 dual\n");
    };
    QCOMPARE(QString::fromUtf8(result.output),
             QStringLiteral("ADDRESS          MAC                 DEVICE_PORT  HOST                   CAN0            CAN1\n")
                 + row(0, 2) + row(1, 3) + row(2, 5));
}

void TestCliScan::listsThemAsJson()
{
    const quint16 configPort = testsupport::FreeUdpPort();
    std::vector<std::unique_ptr<GatewayProcess>> gateways;
    for (const int host : {3, 2}) {
        gateways.push_back(BenchGateway(host, configPort));
        QVERIFY(gateways.back()->Start({"--listen", Bench(host).toString(), "--mac",
                                        QStringLiteral("02:00:00:00:07:0%1").arg(host)}));
    }
    // Two ranges that overlap: each address is asked once all the same.
    const CliResult result = RunCli(Scan(configPort, {"127.0.7.1-4", "127.0.7.2/31"}, {"--json"}));
    QCOMPARE(result.exitCode, 0);
    QJsonParseError error;
    const QJsonObject scan = QJsonDocument::fromJson(result.output, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(scan.value("addresses").toInt(), 4);
    QCOMPARE(scan.value("requests").toInt(), 6);
    QCOMPARE(scan.value("ignored").toInt(), 0);
    const QJsonArray found = scan.value("gateways").toArray();
    QCOMPARE(found.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const int host = 2 + i; // listed by address
        const GatewayProcess &gateway = *gateways[std::size_t(1 - i)];
        const QJsonObject g = found[i].toObject();
        QCOMPARE(g.keys(), QStringList({"address", "asked", "can0", "can1", "device_ip", "device_port", "host_ip",
                                        "host_port", "mac", "shared_address"}));
        QCOMPARE(g.value("address").toString(), Bench(host).toString());
        QCOMPARE(g.value("asked").toString(), Bench(host).toString());
        QCOMPARE(g.value("shared_address").toBool(true), false);
        QCOMPARE(g.value("mac").toString(), QStringLiteral("02:00:00:00:07:0%1").arg(host));
        QCOMPARE(g.value("device_ip").toString(), Bench(host).toString());
        QCOMPARE(g.value("device_port").toInt(), int(gateway.DevicePort()));
        QCOMPARE(g.value("host_ip").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(g.value("host_port").toInt(), 5000 + host);
        QCOMPARE(g.value("can0").toObject(),
                 QJsonObject({{"bitrate", 1000000}, {"filter_mode", host % 2 ? "dual" : "single"}}));
        QCOMPARE(g.value("can1").toObject(), QJsonObject({{"bitrate", 500000}, {"filter_mode", "dual"}}));
    }
}

// Two gateways that share one address (as gateways fresh from the factory
// do), answering only the second request; one that answers from an address
// that was not asked for another that was, and one for none; datagrams that
// are no reply.
void TestCliScan::oddAnswersAreSaidAsSuch()
{
    const quint16 configPort = testsupport::FreeUdpPort();
    FakeGateway shared(9, configPort, [&](QUdpSocket &socket, const QNetworkDatagram &request, int count) {
        if (count < 2)
            return;
        for (const std::uint8_t mac : {1, 2})
            socket.writeDatagram(Reply({127, 0, 7, 9}, mac), request.senderAddress(), quint16(request.senderPort()));
    });
    FakeGateway other(14, configPort, [](QUdpSocket &, const QNetworkDatagram &, int) {});
    QUdpSocket otherPort;
    QVERIFY(otherPort.bind(Bench(14), 0));
    FakeGateway stray(15, configPort, [](QUdpSocket &, const QNetworkDatagram &, int) {});
    FakeGateway moved(12, configPort, [&](QUdpSocket &, const QNetworkDatagram &request, int count) {
        other.socket.writeDatagram(Reply({127, 0, 7, 12}, 3), request.senderAddress(), quint16(request.senderPort()));
        if (count > 1)
            return;
        stray.socket.writeDatagram(Reply({10, 0, 0, 1}, 5), request.senderAddress(), quint16(request.senderPort()));
        other.socket.writeDatagram(QByteArray(10, 'x'), request.senderAddress(), quint16(request.senderPort()));
        otherPort.writeDatagram(Reply({127, 0, 7, 12}, 4), request.senderAddress(), quint16(request.senderPort()));
    });
    QVERIFY(shared.bound && other.bound && stray.bound && moved.bound);

    CliProcess scan(Scan(configPort, {"127.0.7.1-12"}));
    QVERIFY(scan.WaitForErrors(QStringLiteral("ignored")));
    const CliResult result = scan.Finish();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(shared.requests, 2);
    QCOMPARE(other.requests, 0);
    QCOMPARE(stray.requests, 0);
    QCOMPARE(result.errors, QStringLiteral("corvane-cli scan: asked 12 addresses with 24 requests: 4 answers, 2 other "
                                           "datagrams ignored\n"));
    QCOMPARE(QString::fromUtf8(result.output),
             QStringLiteral(
                 "ADDRESS          MAC                 DEVICE_PORT  HOST                   CAN0            CAN1\n"
                 "127.0.7.9        02:EE:00:00:00:01   4000         192.168.0.55:4800      1000000 single  1000000 single\n"
                 "127.0.7.9        02:EE:00:00:00:02   4000         192.168.0.55:4800      1000000 single  1000000 single\n"
                 "127.0.7.14       02:EE:00:00:00:03   4000         192.168.0.55:4800      1000000 single  1000000 single\n"
                 "127.0.7.15       02:EE:00:00:00:05   4000         192.168.0.55:4800      1000000 single  1000000 single\n"
                 "note: 127.0.7.9 answers with more than one MAC address: several gateways share it, and a bench "
                 "needs distinct addresses (config set device_ip=... on all but one)\n"
                 "note: the gateway asked at 127.0.7.12 (its device_ip) answered from 127.0.7.14\n"
                 "note: 127.0.7.15 answered but was not asked; its device_ip is 10.0.0.1\n"));
}

// 50 bytes of 0xFF from the configuration port, a reply's size: no gateway
// sends its fields, so the scan says so beside a gateway that answers.
void TestCliScan::junkOfAReplysSizeIsNoGateway()
{
    const quint16 configPort = testsupport::FreeUdpPort();
    FakeGateway junk(21, configPort, [](QUdpSocket &socket, const QNetworkDatagram &request, int) {
        socket.writeDatagram(QByteArray(protocol::TConfigReply::Size, '\xFF'), request.senderAddress(),
                             quint16(request.senderPort()));
    });
    FakeGateway gateway(22, configPort, [](QUdpSocket &socket, const QNetworkDatagram &request, int) {
        socket.writeDatagram(Reply({127, 0, 7, 22}, 6), request.senderAddress(), quint16(request.senderPort()));
    });
    QVERIFY(junk.bound && gateway.bound);
    const QString fields = QStringLiteral(
        "host_ip=255.255.255.255 (the broadcast address), device_ip=255.255.255.255 (the broadcast address), "
        "can0.filter_mode=255 (not single or dual), can0.self_rx=255 (not on or off), can1.filter_mode=255 (not "
        "single or dual), can1.self_rx=255 (not on or off), mac=FF:FF:FF:FF:FF:FF (a multicast address)");

    // The fake gateways answer while the test's event loop runs.
    const auto run = [&](const QStringList &more) {
        CliProcess scan(Scan(configPort, {"127.0.7.21-22"}, more));
        return scan.WaitForErrors(QStringLiteral("ignored")) ? scan.Finish() : CliResult{};
    };
    const CliResult text = run({});
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(text.errors, QStringLiteral("corvane-cli scan: asked 2 addresses with 2 requests: 1 answers, 1 not a "
                                         "gateway's reply, 0 other datagrams ignored\n"));
    QCOMPARE(QString::fromUtf8(text.output),
             QStringLiteral(
                 "ADDRESS          MAC                 DEVICE_PORT  HOST                   CAN0            CAN1\n"
                 "127.0.7.22       02:EE:00:00:00:06   4000         192.168.0.55:4800      1000000 single  1000000 single\n"
                 "note: not a gateway's reply from 127.0.7.21, out of range: ")
                 + fields + QLatin1Char('\n'));

    const CliResult json = run({QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    const QJsonObject scan = QJsonDocument::fromJson(json.output).object();
    QCOMPARE(scan.value("gateways").toArray().size(), 1);
    QCOMPARE(scan.value("gateways").toArray()[0].toObject().value("address").toString(), Bench(22).toString());
    const QJsonArray others = scan.value("not_gateways").toArray();
    QCOMPARE(others.size(), 1);
    QCOMPARE(others[0].toObject().value("address").toString(), Bench(21).toString());
    QCOMPARE(others[0].toObject().value("out_of_range").toVariant().toStringList().join(QStringLiteral(", ")), fields);
}

void TestCliScan::silentAddressesCostThePacing()
{
    // 1022 addresses, twice, one a millisecond: the run ends by itself.
    const CliResult result = RunCli(Scan(testsupport::FreeUdpPort(), {"127.0.4.0/22"}), 30000);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errors, QStringLiteral("corvane-cli scan: asked 1022 addresses with 2044 requests: 0 answers, 0 "
                                           "other datagrams ignored\n"));
    QCOMPARE(QString::fromUtf8(result.output),
             QStringLiteral("ADDRESS          MAC                 DEVICE_PORT  HOST                   CAN0            CAN1\n"));
}

void TestCliScan::hostPortTaken()
{
    const quint16 configPort = testsupport::FreeUdpPort();
    FakeGateway gateway(2, configPort, [](QUdpSocket &, const QNetworkDatagram &, int) {});
    testsupport::UdpPeer holder(QHostAddress::AnyIPv4, 0);
    QVERIFY(gateway.bound && holder.IsBound());
    QStringList arguments = Scan(configPort, {"127.0.7.2"});
    arguments[2] = QString::number(holder.Port());
    const CliResult result = RunCli(arguments);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.errors, QStringLiteral("corvane-cli scan: cannot bind 0.0.0.0:%1: Address already in use; "
                                           "another program holds it (a corvane-cli dump perhaps, which takes the "
                                           "gateway's traffic at the same port): -P PORT asks from another port\n")
                                .arg(holder.Port()));
    QCOMPARE(result.output, QByteArray());
    // A marker sent now arrives after anything the scan could have sent.
    QUdpSocket marker;
    QCOMPARE(marker.writeDatagram("marker", Bench(2), configPort), qint64(6));
    QTRY_COMPARE(gateway.received, QList<QByteArray>{"marker"});
}

QTEST_GUILESS_MAIN(TestCliScan)
#include "tst_cli_scan.moc"
