// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "Exceptions.h"
#include "HandlerGuard.h"
#include "Ports.h"
#include "TNMUDP.h"
#include "UdpPeer.h"

#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <cerrno>
#include <sys/resource.h>

using platform::TNMUDP;
using testsupport::PortIsFree;

namespace {

// What the endpoint raised, in order, with the datagram ReadDatagram gave.
struct Events : QObject {
    explicit Events(TNMUDP &endpoint) : endpoint(endpoint)
    {
        connect(&endpoint, &TNMUDP::OnDataReceived, this,
                [this](int bytes, const QString &from, quint16 port) {
                    QByteArray data(TNMUDP::BufferSize, '\0');
                    data.truncate(this->endpoint.ReadDatagram(data.data(), int(data.size())));
                    log << QStringLiteral("received %1 from %2:%3").arg(bytes).arg(from).arg(port);
                    datagrams << data;
                });
        connect(&endpoint, &TNMUDP::OnDataSend, this, [this] { log << "sent"; });
        connect(&endpoint, &TNMUDP::OnInvalidHost, this, [this](bool &handled) {
            log << "invalid host " + this->endpoint.RemoteHost();
            if (nextHost) {
                this->endpoint.SetRemoteHost(*nextHost);
                handled = true;
            }
        });
    }

    TNMUDP &endpoint;
    QStringList log;
    QList<QByteArray> datagrams;
    std::optional<QString> nextHost; // what the invalid-host handler supplies
};

// The message SendDatagram ends with, or an empty text.
QString SendError(TNMUDP &endpoint, const QByteArray &data)
{
    try {
        endpoint.SendDatagram(data);
    } catch (const platform::Exception &e) {
        return e.Message;
    }
    return {};
}

} // namespace

class TestNMUDP : public QObject {
    Q_OBJECT
private slots:
    void receivesFromTheStart();
    void datagramSizes_data();
    void datagramSizes();
    void readDatagramCopiesAtMostTheBuffer();
    void localPortRebindsAtOnce();
    void takenPortIsRefused_data();
    void takenPortIsRefused();
    void noSocketAtAll();
    void sendToDottedAddress();
    void emptyStream();
    void resolution_data();
    void resolution();
    void lookupKeepsTheWindowRunning();
    void remoteAddress();
    void broadcastStaysOff();
    void handlerErrorsThroughTheGuard();
};

void TestNMUDP::receivesFromTheStart()
{
    TNMUDP endpoint;
    Events events(endpoint);
    testsupport::UdpPeer peer;
    QCOMPARE(endpoint.LocalPort(), quint16(0));
    QVERIFY(endpoint.BoundPort() != 0);
    QVERIFY(peer.Send("hello", endpoint.BoundPort()));
    QTRY_COMPARE(events.log.size(), 1);
    QCOMPARE(events.log[0], QStringLiteral("received 5 from 127.0.0.1:%1").arg(peer.Port()));
    QCOMPARE(events.datagrams[0], QByteArray("hello"));
}

// A datagram longer than the buffer is never presented; the next one is.
void TestNMUDP::datagramSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("presented");
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("buffer full") << 2048 << true;
    QTest::newRow("one beyond") << 2049 << false;
    QTest::newRow("far beyond") << 60000 << false;
}

void TestNMUDP::datagramSizes()
{
    QFETCH(int, size);
    QFETCH(bool, presented);
    TNMUDP endpoint;
    Events events(endpoint);
    testsupport::UdpPeer peer;
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 7);
    QVERIFY(peer.Send(data, endpoint.BoundPort()));
    QVERIFY(peer.Send("next", endpoint.BoundPort()));
    QTRY_COMPARE(events.datagrams.size(), presented ? 2 : 1);
    QCOMPARE(events.datagrams.first() == data, presented);
    QCOMPARE(events.datagrams.last(), QByteArray("next"));
}

void TestNMUDP::readDatagramCopiesAtMostTheBuffer()
{
    TNMUDP endpoint;
    testsupport::UdpPeer peer;
    QByteArray copied;
    QObject::connect(&endpoint, &TNMUDP::OnDataReceived, &endpoint, [&] {
        char buffer[4] = {'-', '-', '-', '-'};
        const int count = endpoint.ReadDatagram(buffer, 3);
        copied = QByteArray::number(count) + ':' + QByteArray(buffer, 4);
    });
    QVERIFY(peer.Send("abcdef", endpoint.BoundPort()));
    QTRY_COMPARE(copied, QByteArray("3:abc-"));
    QVERIFY(peer.Send("z", endpoint.BoundPort()));
    QTRY_COMPARE(copied, QByteArray("1:z---"));
}

void TestNMUDP::localPortRebindsAtOnce()
{
    TNMUDP endpoint;
    Events events(endpoint);
    const quint16 first = endpoint.BoundPort();
    const quint16 wanted = testsupport::FreeUdpPort();
    QVERIFY(endpoint.SetLocalPort(wanted));
    QCOMPARE(endpoint.LocalPort(), wanted);
    QCOMPARE(endpoint.BoundPort(), wanted);
    QVERIFY(PortIsFree(first));
    testsupport::UdpPeer peer;
    QVERIFY(peer.Send("on the new port", endpoint.BoundPort()));
    QTRY_COMPARE(events.datagrams.size(), 1);

    QVERIFY(endpoint.SetLocalPort(wanted));
    QCOMPARE(endpoint.BoundPort(), wanted);
    QVERIFY(endpoint.SetLocalPort(0));
    QVERIFY(PortIsFree(wanted));
}

void TestNMUDP::takenPortIsRefused_data()
{
    QTest::addColumn<bool>("holderShares");
    QTest::newRow("holder alone") << false;
    QTest::newRow("holder sharing the port") << true;
}

void TestNMUDP::takenPortIsRefused()
{
    QFETCH(bool, holderShares);
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0,
                        holderShares ? QAbstractSocket::ShareAddress
                                     : QAbstractSocket::DontShareAddress));
    TNMUDP endpoint;
    QVERIFY(!endpoint.SetLocalPort(holder.localPort()));
    QCOMPARE(endpoint.LocalPort(), holder.localPort());
    QCOMPARE(endpoint.BoundPort(), quint16(0));
    QVERIFY(endpoint.SetLocalPort(0));
    QVERIFY(endpoint.BoundPort() != 0);
}

void TestNMUDP::noSocketAtAll()
{
    TNMUDP endpoint;
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
    QString message;
    try {
        endpoint.SetLocalPort(0);
    } catch (const platform::UDPSockError &e) {
        // The limit first: the undefined-behaviour sanitizer needs a
        // descriptor to check the type of what is read.
        setrlimit(RLIMIT_NOFILE, &saved);
        message = e.Message;
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    QCOMPARE(message, QStringLiteral("Unknown Error No. %1").arg(EMFILE));
    QCOMPARE(endpoint.BoundPort(), quint16(0));
    QVERIFY(endpoint.SetLocalPort(0));
}

void TestNMUDP::sendToDottedAddress()
{
    TNMUDP endpoint;
    Events events(endpoint);
    testsupport::UdpPeer peer;
    endpoint.SetRemoteHost("127.0.0.1");
    endpoint.SetRemotePort(peer.Port());
    endpoint.SendDatagram("\xCC\xDD");
    QCOMPARE(events.log, QStringList{"sent"});
    QTRY_COMPARE(peer.Arrivals().size(), 1);
    QCOMPARE(peer.Arrivals()[0].data, QByteArray("\xCC\xDD"));
    QCOMPARE(peer.Arrivals()[0].sourcePort, endpoint.BoundPort());
}

void TestNMUDP::emptyStream()
{
    TNMUDP endpoint;
    Events events(endpoint);
    endpoint.SetRemoteHost("127.0.0.1");
    endpoint.SetRemotePort(testsupport::FreeUdpPort());
    QCOMPARE(SendError(endpoint, QByteArray()), QStringLiteral("Invalid stream"));
    QVERIFY(events.log.isEmpty());
}

// How RemoteHost is resolved at a send, and what the send ends with.
void TestNMUDP::resolution_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<std::optional<QString>>("supplied");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("arrives");
    const std::optional<QString> none;
    QTest::newRow("dotted") << "127.0.0.1" << none << QStringList{"sent"} << "" << true;
    QTest::newRow("short dotted form") << "127.1" << none << QStringList{"sent"} << "" << true;
    QTest::newRow("name") << "localhost" << none << QStringList{"sent"} << "" << true;
    QTest::newRow("bad name, not handled")
        << "gate way" << none << QStringList{"invalid host gate way"} << "Host Lookup Canceled"
        << false;
    QTest::newRow("bad name, address supplied")
        << "gate way" << std::optional<QString>("127.0.0.1")
        << QStringList{"invalid host gate way", "sent"} << "" << true;
    QTest::newRow("bad name, name supplied")
        << "gate way" << std::optional<QString>("localhost")
        << QStringList{"invalid host gate way", "sent"} << "" << true;
    QTest::newRow("bad name, bad name supplied")
        << "gate way" << std::optional<QString>("still bad")
        << QStringList{"invalid host gate way"} << "Host Lookup Canceled" << false;
    QTest::newRow("empty") << "" << none << QStringList{"invalid host "} << "Host Lookup Canceled"
                           << false;
    QTest::newRow("null address") << "0.0.0.0" << none << QStringList{} << "Null Remote Address"
                                  << false;
    QTest::newRow("null address supplied")
        << "gate way" << std::optional<QString>("0.0.0.0")
        << QStringList{"invalid host gate way"} << "Null Remote Address" << false;
}

void TestNMUDP::resolution()
{
    QFETCH(QString, host);
    QFETCH(std::optional<QString>, supplied);
    QFETCH(QStringList, log);
    QFETCH(QString, error);
    QFETCH(bool, arrives);
    TNMUDP endpoint;
    Events events(endpoint);
    events.nextHost = supplied;
    testsupport::UdpPeer peer;
    endpoint.SetRemoteHost(host);
    endpoint.SetRemotePort(peer.Port());
    QCOMPARE(SendError(endpoint, "probe"), error);
    QCOMPARE(events.log, log);
    QVERIFY(peer.Send("marker", endpoint.BoundPort()));
    QTRY_VERIFY(!events.datagrams.isEmpty());
    QCOMPARE(peer.Arrivals().size(), arrives ? 1 : 0);
}

// While a name is looked up, window messages go on: a timer set before the
// send fires, and a datagram that arrives is presented, before it returns.
void TestNMUDP::lookupKeepsTheWindowRunning()
{
    TNMUDP endpoint;
    Events events(endpoint);
    testsupport::UdpPeer peer;
    endpoint.SetRemoteHost("localhost");
    endpoint.SetRemotePort(peer.Port());
    QVERIFY(peer.Send("during", endpoint.BoundPort()));
    QTimer::singleShot(0, &endpoint, [&] { events.log << "timer"; });
    endpoint.SendDatagram("probe");
    QCOMPARE(events.log.last(), QStringLiteral("sent"));
    QVERIFY(events.log.contains("timer"));
    QCOMPARE(events.datagrams, QList<QByteArray>{"during"});
}

void TestNMUDP::remoteAddress()
{
    TNMUDP endpoint;
    testsupport::UdpPeer peer;
    QVERIFY(endpoint.RemoteAddress().isNull());
    endpoint.SetRemoteHost("127.0.0.3");
    QCOMPARE(endpoint.RemoteAddress(), QHostAddress("127.0.0.3"));
    endpoint.SetRemoteHost("localhost");
    QVERIFY(endpoint.RemoteAddress().isNull());
    endpoint.SetRemotePort(peer.Port());
    endpoint.SendDatagram("probe");
    QCOMPARE(endpoint.RemoteAddress(), QHostAddress("127.0.0.1"));
    endpoint.SetRemoteHost(QString());
    QVERIFY(endpoint.RemoteAddress().isNull());
}

// The endpoint never sends to a broadcast address: only the unicast one of
// two datagrams reaches a peer listening on every address.
void TestNMUDP::broadcastStaysOff()
{
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress::AnyIPv4, 0));
    TNMUDP endpoint;
    endpoint.SetRemotePort(listener.localPort());
    endpoint.SetRemoteHost("127.255.255.255");
    endpoint.SendDatagram("broadcast");
    endpoint.SetRemoteHost("127.0.0.1");
    endpoint.SendDatagram("unicast");
    QTRY_VERIFY(listener.hasPendingDatagrams());
    QByteArray data(64, '\0');
    data.truncate(listener.readDatagram(data.data(), data.size()));
    QCOMPARE(data, QByteArray("unicast"));
}

// An error in a handler of an endpoint event ends that handler only.
void TestNMUDP::handlerErrorsThroughTheGuard()
{
    struct Handler : QObject {
        int calls = 0;
        void Received(int, const QString &, quint16)
        {
            ++calls;
            throw platform::EConvertError("'x' is not a valid integer value");
        }
    } handler;
    TNMUDP endpoint;
    platform::ConnectHandler(&endpoint, &TNMUDP::OnDataReceived, &handler, &Handler::Received);
    testsupport::BoxRecorder boxes;
    testsupport::UdpPeer peer;
    QVERIFY(peer.Send("one", endpoint.BoundPort()));
    QVERIFY(peer.Send("two", endpoint.BoundPort()));
    QTRY_COMPARE(handler.calls, 2);
    QCOMPARE(boxes.boxes.size(), 2);
    QCOMPARE(boxes.boxes[1].text, QStringLiteral("'x' is not a valid integer value."));
}

QTEST_MAIN(TestNMUDP)
#include "tst_nmudp.moc"
