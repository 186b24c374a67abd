// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatagramSlots.h"
#include "OpenBound.h"
#include "Ports.h"
#include "SendFaults.h"
#include "UdpSocket.h"

#include <QFile>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <thread>
#include <unistd.h>

using namespace platform;
using testsupport::SendFaults;

namespace {

const std::uint32_t Loopback = htonl(INADDR_LOOPBACK);

std::shared_ptr<UdpSocket> BoundSocket()
{
    auto socket = UdpSocket::Open();
    if (!socket || !socket->Bind(0))
        return nullptr;
    return socket;
}

// Whether the thread of this id sleeps in the kernel (state S), as one
// blocked in a receive does.
bool Sleeps(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the thread's name, which is in parentheses.
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name >= 0 && line.mid(name + 2, 1) == "S";
}

} // namespace

class TestUdpSocket : public QObject {
    Q_OBJECT
private slots:
    void inetAddr_data();
    void inetAddr();
    void bindRefusesATakenPort();
    void bindToOneAddress();
    void openBoundNamesThePort_data();
    void openBoundNamesThePort();
    void waitForDatagram();
    void sendAndReceiveWithSource();
    void oversizeDatagramIsNeverPresented();
    void sendMany_data();
    void sendMany();
    void receiveManyTakesWhatIsWaiting();
    void releaseWakesAWaitingReceive();
    void releaseWakesAWaitingReceiveMany();
    void releasedSocketFailsQuietly();
    void descriptorClosesWithLastOwner();
};

void TestUdpSocket::inetAddr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("hostOrder");
    QTest::newRow("loopback") << "127.0.0.1" << 0x7F000001u;
    QTest::newRow("private") << "192.168.0.101" << 0xC0A80065u;
    QTest::newRow("empty") << "" << 0xFFFFFFFFu;
    QTest::newRow("name") << "gateway" << 0xFFFFFFFFu;
    QTest::newRow("chinese") << QStringLiteral("设备") << 0xFFFFFFFFu;
}

void TestUdpSocket::inetAddr()
{
    QFETCH(QString, text);
    QFETCH(quint32, hostOrder);
    QCOMPARE(ntohl(InetAddr(text)), hostOrder);
}

void TestUdpSocket::bindRefusesATakenPort()
{
    auto first = BoundSocket();
    QVERIFY(first);
    auto second = UdpSocket::Open();
    QVERIFY(!second->Bind(first->LocalPort()));
    first.reset();
    QVERIFY(second->Bind(testsupport::FreeUdpPort()));
}

void TestUdpSocket::bindToOneAddress()
{
    const quint16 port = testsupport::FreeUdpPort();
    auto first = UdpSocket::Open();
    auto second = UdpSocket::Open();
    QVERIFY(first->Bind(port, Loopback));
    // The same port on another address of the loopback network is free.
    QVERIFY(second->Bind(port, InetAddr(QStringLiteral("127.0.0.2"))));
    QCOMPARE(first->LocalPort(), port);

    auto sender = BoundSocket();
    const char toSecond = '2';
    const char toFirst = '1';
    QVERIFY(sender->SendTo(&toSecond, 1, {InetAddr(QStringLiteral("127.0.0.2")), port}));
    QVERIFY(sender->SendTo(&toFirst, 1, {Loopback, port}));
    char buffer[4];
    SocketAddress from;
    QCOMPARE(first->ReceiveFrom(buffer, sizeof buffer, from).length, std::size_t(1));
    QCOMPARE(buffer[0], toFirst);
    QCOMPARE(second->ReceiveFrom(buffer, sizeof buffer, from).length, std::size_t(1));
    QCOMPARE(buffer[0], toSecond);
}

void TestUdpSocket::openBoundNamesThePort_data()
{
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("says"); // after "cannot bind 127.0.0.1:PORT: "; empty: bound
    QTest::newRow("free") << false << "-P chooses another" << QString();
    QTest::newRow("taken: how to choose another follows")
        << true << "-P chooses another" << "Address already in use; -P chooses another";
    QTest::newRow("taken, nothing to say") << true << QString() << "Address already in use";
}

// The refusal names the address and port, and where another socket holds
// the port, says what the caller gave for choosing another.
void TestUdpSocket::openBoundNamesThePort()
{
    QFETCH(bool, taken);
    QFETCH(QString, hint);
    QFETCH(QString, says);
    const quint16 port = testsupport::FreeUdpPort();
    auto holder = UdpSocket::Open();
    if (taken)
        QVERIFY(holder->Bind(port, Loopback));
    const platform::Expected<std::shared_ptr<UdpSocket>> opened = platform::OpenBound({Loopback, port}, hint, 65536);
    if (says.isEmpty()) {
        QVERIFY2(opened, qPrintable(opened.Error()));
        QCOMPARE((*opened)->LocalPort(), port);
        return;
    }
    QVERIFY(!opened);
    QCOMPARE(opened.Error(), QStringLiteral("cannot bind 127.0.0.1:%1: %2").arg(port).arg(says));
}

void TestUdpSocket::waitForDatagram()
{
    auto socket = BoundSocket();
    auto sender = BoundSocket();
    QVERIFY(!socket->WaitForDatagram(0));
    const char byte = 'x';
    QVERIFY(sender->SendTo(&byte, 1, {Loopback, socket->LocalPort()}));
    QVERIFY(socket->WaitForDatagram(10000));
    // Waiting does not take the datagram.
    QVERIFY(socket->WaitForDatagram(0));
    char buffer[4];
    SocketAddress from;
    QCOMPARE(socket->ReceiveFrom(buffer, sizeof buffer, from).status, Received::Datagram);
    QVERIFY(!socket->WaitForDatagram(0));
    // A released socket never keeps a waiter.
    socket->Release();
    QVERIFY(socket->WaitForDatagram(10000));
}

void TestUdpSocket::sendAndReceiveWithSource()
{
    auto sender = BoundSocket();
    auto receiver = BoundSocket();
    const QByteArray payload("\x08\xFF\xFF\xFF\xFF\x01\x02\x03\x04\x05\x06\x07\x08", 13);
    QVERIFY(sender->SendTo(payload.constData(), std::size_t(payload.size()),
                           {Loopback, receiver->LocalPort()}));
    char buffer[64];
    SocketAddress from;
    const Received got = receiver->ReceiveFrom(buffer, sizeof buffer, from);
    QCOMPARE(got.status, Received::Datagram);
    QCOMPARE(QByteArray(buffer, int(got.length)), payload);
    QCOMPARE(from.ip, Loopback);
    QCOMPARE(from.port, sender->LocalPort());

    QVERIFY(sender->SendTo(buffer, 0, {Loopback, receiver->LocalPort()}));
    const Received empty = receiver->ReceiveFrom(buffer, sizeof buffer, from);
    QCOMPARE(empty.status, Received::Datagram);
    QCOMPARE(empty.length, std::size_t(0));
}

void TestUdpSocket::oversizeDatagramIsNeverPresented()
{
    auto sender = BoundSocket();
    auto receiver = BoundSocket();
    const SocketAddress to{Loopback, receiver->LocalPort()};
    const QByteArray big(14, 'x');
    const QByteArray exact(13, 'y');
    QVERIFY(sender->SendTo(big.constData(), 14, to));
    QVERIFY(sender->SendTo(exact.constData(), 13, to));
    char buffer[13];
    SocketAddress from;
    QCOMPARE(receiver->ReceiveFrom(buffer, sizeof buffer, from).status, Received::Oversize);
    const Received next = receiver->ReceiveFrom(buffer, sizeof buffer, from);
    QCOMPARE(next.status, Received::Datagram);
    QCOMPARE(QByteArray(buffer, int(next.length)), exact);
}

void TestUdpSocket::sendMany_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perCall");   // the most the system takes of a call; -1: all
    QTest::addColumn<int>("failAfter"); // datagrams that go out before a refusal; -1: none
    QTest::addColumn<int>("sent");
    QTest::addColumn<QList<unsigned>>("offered"); // datagrams offered by each call
    QTest::newRow("1") << 1 << -1 << -1 << 1 << QList<unsigned>{1};
    QTest::newRow("63") << 63 << -1 << -1 << 63 << QList<unsigned>{63};
    QTest::newRow("64") << 64 << -1 << -1 << 64 << QList<unsigned>{64};
    QTest::newRow("65") << 65 << -1 << -1 << 65 << QList<unsigned>{64, 1};
    QTest::newRow("130") << 130 << -1 << -1 << 130 << QList<unsigned>{64, 64, 2};
    QTest::newRow("part of each call taken") << 30 << 10 << -1 << 30 << QList<unsigned>{30, 20, 10};
    QTest::newRow("refused at once") << 5 << -1 << 0 << 0 << QList<unsigned>{5};
    QTest::newRow("refused within a call") << 65 << -1 << 40 << 40 << QList<unsigned>{64, 25};
    QTest::newRow("refused after a whole call") << 130 << -1 << 64 << 64 << QList<unsigned>{64, 64};
    QTest::newRow("refused after part of a call") << 30 << 10 << 15 << 15
                                                  << QList<unsigned>{30, 20, 15};
}

void TestUdpSocket::sendMany()
{
    QFETCH(int, count);
    QFETCH(int, perCall);
    QFETCH(int, failAfter);
    QFETCH(int, sent);
    QFETCH(QList<unsigned>, offered);
    auto sender = BoundSocket();
    auto receiver = BoundSocket();
    const SocketAddress to{Loopback, receiver->LocalPort()};
    // Datagram i holds i, so that a lost, repeated or reordered one shows.
    QByteArray datagrams;
    for (int i = 0; i < count; ++i)
        datagrams.append(QByteArray(13, char(i)));
    {
        const SendFaults faults(perCall < 0 ? SendFaults::Unlimited : std::size_t(perCall),
                                failAfter < 0 ? SendFaults::Unlimited : std::size_t(failAfter));
        QCOMPARE(sender->SendMany(datagrams.constData(), 13, 13, std::size_t(count), to),
                 std::size_t(sent));
        const std::vector<unsigned> calls = faults.Offered();
        QCOMPARE(QList<unsigned>(calls.begin(), calls.end()), offered);
    }
    const char marker = 'm';
    QVERIFY(sender->SendTo(&marker, 1, to));
    char buffer[64];
    SocketAddress from;
    for (int i = 0; i < sent; ++i) {
        const Received got = receiver->ReceiveFrom(buffer, sizeof buffer, from);
        QCOMPARE(QByteArray(buffer, int(got.length)), datagrams.mid(i * 13, 13));
        QCOMPARE(from.port, sender->LocalPort());
    }
    const Received last = receiver->ReceiveFrom(buffer, sizeof buffer, from);
    QCOMPARE(QByteArray(buffer, int(last.length)), QByteArray(1, marker));
}

void TestUdpSocket::receiveManyTakesWhatIsWaiting()
{
    auto first = BoundSocket();
    auto second = BoundSocket();
    auto receiver = BoundSocket();
    const SocketAddress to{Loopback, receiver->LocalPort()};
    const QByteArray sent[] = {QByteArray(13, 'a'), QByteArray(14, 'b'), QByteArray(),
                               QByteArray(26, 'c'), QByteArray(13, 'd')};
    for (int i = 0; i < 5; ++i)
        QVERIFY((i % 2 ? second : first)->SendTo(sent[i].constData(), std::size_t(sent[i].size()), to));

    DatagramSlots batch(4, 13);
    const Received got = receiver->ReceiveMany(batch);
    QCOMPARE(got.status, Received::Datagram);
    QCOMPARE(got.length, std::size_t(4));
    const bool oversize[] = {false, true, false, true};
    for (std::size_t i = 0; i < 4; ++i) {
        const DatagramSlots::Datagram datagram = batch.At(i);
        QCOMPARE(datagram.oversize, oversize[i]);
        if (!oversize[i])
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(datagram.data), int(datagram.length)),
                     sent[i]);
        QCOMPARE(datagram.from.ip, Loopback);
        QCOMPARE(datagram.from.port, (i % 2 ? second : first)->LocalPort());
    }
    // The fifth waits for the next call, which returns it at once.
    const Received rest = receiver->ReceiveMany(batch);
    QCOMPARE(rest.length, std::size_t(1));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(batch.At(0).data), int(batch.At(0).length)),
             sent[4]);
}

void TestUdpSocket::releaseWakesAWaitingReceiveMany()
{
    auto socket = BoundSocket();
    std::atomic<int> status{-1};
    std::atomic<pid_t> thread{0};
    std::thread waiter([socket, &status, &thread] {
        DatagramSlots batch(8, 13);
        thread = gettid();
        status = socket->ReceiveMany(batch).status;
    });
    // Blocked in the receive, which has not returned.
    QTRY_VERIFY(thread.load() != 0 && Sleeps(thread.load()));
    QCOMPARE(status.load(), -1);
    socket->Release();
    QTRY_COMPARE(status.load(), int(Received::Released));
    waiter.join();
}

void TestUdpSocket::releaseWakesAWaitingReceive()
{
    auto socket = BoundSocket();
    std::atomic<int> status{-1};
    std::atomic<pid_t> thread{0};
    std::thread waiter([socket, &status, &thread] {
        char buffer[16];
        SocketAddress from;
        thread = gettid();
        status = socket->ReceiveFrom(buffer, sizeof buffer, from).status;
    });
    // Blocked in the receive, which has not returned.
    QTRY_VERIFY(thread.load() != 0 && Sleeps(thread.load()));
    QCOMPARE(status.load(), -1);
    socket->Release();
    QTRY_COMPARE(status.load(), int(Received::Released));
    waiter.join();
}

void TestUdpSocket::releasedSocketFailsQuietly()
{
    auto socket = BoundSocket();
    auto peer = BoundSocket();
    socket->Release();
    QVERIFY(socket->IsReleased());
    const char byte = 0;
    // Must fail, not raise SIGPIPE.
    QVERIFY(!socket->SendTo(&byte, 1, {Loopback, peer->LocalPort()}));
    QCOMPARE(socket->SendMany(&byte, 1, 0, 3, {Loopback, peer->LocalPort()}), std::size_t(0));
    char buffer[16];
    SocketAddress from;
    QCOMPARE(socket->ReceiveFrom(buffer, sizeof buffer, from).status, Received::Released);
}

void TestUdpSocket::descriptorClosesWithLastOwner()
{
    const int before = testsupport::OpenDescriptorCount();
    auto socket = BoundSocket();
    const quint16 port = socket->LocalPort();
    auto late = socket;
    socket->Release();
    socket.reset();
    QCOMPARE(testsupport::OpenDescriptorCount(), before + 1);
    late.reset();
    QCOMPARE(testsupport::OpenDescriptorCount(), before);
    auto again = UdpSocket::Open();
    QVERIFY(again->Bind(port));
}

QTEST_GUILESS_MAIN(TestUdpSocket)
#include "tst_udpsocket.moc"
