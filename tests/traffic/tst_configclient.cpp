// SPDX-License-Identifier: GPL-3.0-or-later
// The synchronous configuration client against gateways scripted on
// loopback: what it sends, which answers it takes, how it retries, and the
// messages it fails with.
#include "ConfigClient.h"
#include "ConfigRecords.h"
#include "Ports.h"

#include <QMutex>
#include <QTest>
#include <arpa/inet.h>
#include <thread>

using platform::SocketAddress;
using platform::UdpSocket;
using protocol::TGatewayConfig;

namespace {

const std::uint32_t Loopback = htonl(INADDR_LOOPBACK);

TGatewayConfig Distinct()
{
    TGatewayConfig record = protocol::DefaultConfig();
    record.HostUdpPort = 4801;
    record.Can0 = {0x12345678, 0x9ABCDEF0, 1, 0x03, 0x1C, 1};
    return record;
}

// A gateway's configuration port on 127.0.0.1, served by a thread of its
// own, since the client blocks the test's thread while it waits. It answers
// read requests with its record and takes written records, but for the
// first dropReads reads and dropWrites writes, which it ignores as a lossy
// network would; noise goes out before each answer.
class ScriptedGateway {
public:
    struct Script {
        TGatewayConfig record = Distinct();
        int dropReads = 0;
        int dropWrites = 0;  // -1: every write
        bool noise = false;
    };

    explicit ScriptedGateway(Script script)
        : script(script), socket(UdpSocket::Open()), other(UdpSocket::Open()), elsewhere(UdpSocket::Open())
    {
        socket->Bind(0, Loopback);
        other->Bind(0, Loopback);
        // The same port on another loopback address: the right port of the
        // wrong sender.
        elsewhere->Bind(socket->LocalPort(), platform::InetAddr(QStringLiteral("127.0.0.2")));
        thread = std::thread([this] { Serve(); });
    }

    ~ScriptedGateway()
    {
        socket->Release();
        thread.join();
    }

    quint16 Port() const { return socket->LocalPort(); }

    void Send(const QByteArray &datagram, quint16 to)
    {
        socket->SendTo(datagram.constData(), std::size_t(datagram.size()), {Loopback, to});
    }

    struct Request {
        QByteArray data;
        quint16 from;
    };
    QList<Request> Requests() const
    {
        const QMutexLocker lock(&mutex);
        return requests;
    }
    TGatewayConfig Record() const
    {
        const QMutexLocker lock(&mutex);
        return script.record;
    }

private:
    void Serve()
    {
        char buffer[256];
        SocketAddress from;
        for (;;) {
            const platform::Received got = socket->ReceiveFrom(buffer, sizeof buffer, from);
            if (got.status == platform::Received::Released)
                return;
            const QByteArray data(buffer, qsizetype(got.length));
            const QMutexLocker lock(&mutex);
            requests.append({data, from.port});
            const protocol::ConfigCommand command = protocol::ParseConfigCommand(data);
            if (command.kind == protocol::ConfigCommand::Write && script.dropWrites != -1
                && script.dropWrites-- == 0) {
                script.dropWrites = 0;
                script.record = command.record;
            }
            if (command.kind == protocol::ConfigCommand::Read && script.dropReads-- <= 0)
                Answer(from);
        }
    }

    void Answer(const SocketAddress &to)
    {
        if (script.noise) {
            TGatewayConfig wrong = script.record;
            wrong.HostUdpPort = 1;
            const QByteArray notMine = testsupport::ReplyBytes(wrong);
            other->SendTo(notMine.constData(), std::size_t(notMine.size()), to);
            elsewhere->SendTo(notMine.constData(), std::size_t(notMine.size()), to);
            socket->SendTo(notMine.constData(), std::size_t(notMine.size() - 1), to);
        }
        const QByteArray reply = testsupport::ReplyBytes(script.record);
        socket->SendTo(reply.constData(), std::size_t(reply.size()), to);
    }

    Script script;
    std::shared_ptr<UdpSocket> socket;
    std::shared_ptr<UdpSocket> other;
    std::shared_ptr<UdpSocket> elsewhere;
    mutable QMutex mutex;
    QList<Request> requests;
    std::thread thread;
};

traffic::ConfigClientOptions OptionsFor(const ScriptedGateway &gateway, quint16 hostPort)
{
    traffic::ConfigClientOptions options;
    options.gateway = {Loopback, gateway.Port()};
    options.hostPort = hostPort;
    options.timeoutMs = 1500;
    return options;
}

QByteArray Bytes(const TGatewayConfig &record) { return testsupport::RecordBytes(record).toHex(' '); }

} // namespace

class TestConfigClient : public QObject {
    Q_OBJECT
private slots:
    void readFromTheHostPort();
    void lostRequestsSentAgain_data();
    void lostRequestsSentAgain();
    void onlyTheServicesWholeReplyCounts();
    void lateAnswerOfAnEarlierExchangeIgnored();
    void writeReadsBack_data();
    void writeReadsBack();
    void hostPortTaken_data();
    void hostPortTaken();
};

void TestConfigClient::readFromTheHostPort()
{
    ScriptedGateway gateway({});
    const quint16 hostPort = testsupport::FreeUdpPort();
    traffic::ConfigClient client(OptionsFor(gateway, hostPort));
    const protocol::TConfigReply reply = client.Read();
    QCOMPARE(Bytes(reply.Config), Bytes(Distinct()));
    QVERIFY(reply.Mac == testsupport::GatewayMac);
    const QList<ScriptedGateway::Request> requests = gateway.Requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].data, QByteArray("\xCC\xDD", 2));
    QCOMPARE(requests[0].from, hostPort);
    QCOMPARE(client.GatewayText(), QStringLiteral("127.0.0.1:%1").arg(gateway.Port()));
}

void TestConfigClient::lostRequestsSentAgain_data()
{
    QTest::addColumn<int>("dropped");
    QTest::newRow("none lost") << 0;
    QTest::newRow("first lost") << 1;
    QTest::newRow("two lost, the last one answered") << 2;
    QTest::newRow("all three lost") << 3;
}

void TestConfigClient::lostRequestsSentAgain()
{
    QFETCH(int, dropped);
    ScriptedGateway::Script script;
    script.dropReads = dropped;
    ScriptedGateway gateway(script);
    const quint16 hostPort = testsupport::FreeUdpPort();
    traffic::ConfigClient client(OptionsFor(gateway, hostPort));
    if (dropped < 3) {
        QCOMPARE(Bytes(client.Read().Config), Bytes(Distinct()));
        QCOMPARE(gateway.Requests().size(), dropped + 1);
        return;
    }
    try {
        client.Read();
        QFAIL("a read without an answer returned");
    } catch (const traffic::ConfigError &e) {
        QCOMPARE(e.Message, QStringLiteral("no reply from 127.0.0.1:%1 within 1500 ms (3 read requests from port %2)")
                                  .arg(gateway.Port())
                                  .arg(hostPort));
    }
    QCOMPARE(gateway.Requests().size(), 3);
}

// The host port is where CAN traffic arrives too: a reply from another port
// or another address, or one that is cut short, is not the answer.
void TestConfigClient::onlyTheServicesWholeReplyCounts()
{
    ScriptedGateway::Script script;
    script.noise = true;
    ScriptedGateway gateway(script);
    traffic::ConfigClient client(OptionsFor(gateway, testsupport::FreeUdpPort()));
    QCOMPARE(Bytes(client.Read().Config), Bytes(Distinct()));
    QCOMPARE(gateway.Requests().size(), 1);
}

void TestConfigClient::lateAnswerOfAnEarlierExchangeIgnored()
{
    ScriptedGateway gateway({});
    const quint16 hostPort = testsupport::FreeUdpPort();
    traffic::ConfigClient client(OptionsFor(gateway, hostPort));
    gateway.Send(testsupport::ReplyBytes(protocol::DefaultConfig()), hostPort);
    QCOMPARE(Bytes(client.Read().Config), Bytes(Distinct()));
}

void TestConfigClient::writeReadsBack_data()
{
    QTest::addColumn<int>("droppedWrites");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("kept");
    QTest::newRow("taken at once") << 0 << 1 << true;
    QTest::newRow("two writes lost") << 2 << 3 << true;
    QTest::newRow("gateway keeps its own record") << -1 << 3 << false;
}

void TestConfigClient::writeReadsBack()
{
    QFETCH(int, droppedWrites);
    QFETCH(int, writes);
    QFETCH(bool, kept);
    ScriptedGateway::Script script;
    script.dropWrites = droppedWrites;
    ScriptedGateway gateway(script);
    traffic::ConfigClient client(OptionsFor(gateway, testsupport::FreeUdpPort()));
    TGatewayConfig written = Distinct();
    written.Can1.Btr0 = 0x31;
    const protocol::TConfigReply back = client.Write(written);
    QCOMPARE(Bytes(back.Config), Bytes(kept ? written : Distinct()));
    QCOMPARE(Bytes(gateway.Record()), Bytes(back.Config));
    // Each write is followed by one read.
    const QList<ScriptedGateway::Request> requests = gateway.Requests();
    QCOMPARE(requests.size(), 2 * writes);
    for (int i = 0; i < writes; ++i) {
        QCOMPARE(requests[2 * i].data, testsupport::WriteBytes(written));
        QCOMPARE(requests[2 * i + 1].data, QByteArray("\xCC\xDD", 2));
    }
}

void TestConfigClient::hostPortTaken_data()
{
    QTest::addColumn<QString>("bind");
    QTest::newRow("every address") << "0.0.0.0";
    QTest::newRow("loopback") << "127.0.0.1";
}

void TestConfigClient::hostPortTaken()
{
    QFETCH(QString, bind);
    auto holder = UdpSocket::Open();
    QVERIFY(holder->Bind(0));
    ScriptedGateway gateway({});
    traffic::ConfigClientOptions options = OptionsFor(gateway, holder->LocalPort());
    options.bindIp = platform::InetAddr(bind);
    try {
        traffic::ConfigClient client(options);
        QFAIL("bound a port that another socket holds");
    } catch (const traffic::ConfigError &e) {
        QCOMPARE(e.Message, QStringLiteral("cannot bind %1:%2: Address already in use").arg(bind).arg(holder->LocalPort()));
    }
    QVERIFY(gateway.Requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestConfigClient)
#include "tst_configclient.moc"
