// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin's devices against a gateway played by this test's own sockets,
// so that it runs where no process may be started (ThreadSanitizer): the
// receive thread, the shared host port and the devices' threads under load.
#include "ChannelInbox.h"
#include "ConfigDatagrams.h"
#include "DeviceFactory.h"
#include "FerrixKeys.h"
#include "Flood.h"
#include "GatewayProcess.h"
#include "FerrixDevice.h"
#include "HostLink.h"
#include "Ports.h"
#include "SendFaults.h"
#include "UdpPeer.h"
#include "UdpSocket.h"

#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr quint32 Can0Id = 0x100;
constexpr quint32 Can1Id = 0x200;

// A device of channel for the gateway at 127.0.0.1:devicePort, at hostPort,
// with every frame it reads kept; connected.
struct Reader {
    std::unique_ptr<QCanBusDevice> device;
    QList<QCanBusFrame> frames;

    Reader(quint16 devicePort, int channel, quint16 hostPort, bool echo = false)
    {
        platform::Expected<std::unique_ptr<QCanBusDevice>> created =
            canbus::CreateDevice(QStringLiteral("127.0.0.1:%1/can%2").arg(devicePort).arg(channel));
        if (!created)
            return;
        device = std::move(*created);
        device->setConfigurationParameter(canbus::HostPortKey, hostPort);
        device->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, echo);
        QObject::connect(device.get(), &QCanBusDevice::framesReceived, device.get(),
                         [this] { frames += device->readAllFrames(); });
        device->connectDevice();
    }
    bool Connected() const { return device && device->state() == QCanBusDevice::ConnectedState; }
    bool OnlyId(quint32 id) const
    {
        return std::all_of(frames.begin(), frames.end(), [id](const QCanBusFrame &frame) {
            return frame.frameId() == id && frame.isValid();
        });
    }
};

// Waits, without running this thread's event loop, until the receive thread
// at hostPort has handed over a marker that the gateway sends now from CAN0,
// and so every datagram the gateway sent before it.
bool TakenInUpToNow(testsupport::UdpPeer &gateway, quint16 hostPort)
{
    const platform::GatewayChannel can0 =
        platform::ReadGatewayChannel(QStringLiteral("127.0.0.1:%1/can0").arg(gateway.Port()));
    platform::Expected<std::shared_ptr<canbus::HostLink>> acquired = canbus::HostLink::Acquire(hostPort);
    if (!acquired)
        return false;
    std::shared_ptr<canbus::HostLink> link = std::move(*acquired);
    std::mutex mutex;
    std::condition_variable woken;
    bool came = false;
    const auto marks = std::make_shared<canbus::ChannelInbox>([&] {
        const std::lock_guard lock(mutex);
        came = true;
        woken.notify_one();
    });
    if (link->Attach(can0.gateway, 0, marks) && gateway.Send(gatewaytest::Record(0, 0, 0x7EE, "marker"), hostPort, 0)) {
        std::unique_lock lock(mutex);
        woken.wait_for(lock, std::chrono::seconds(10), [&came] { return came; });
    }
    link->Detach(can0.gateway, 0, marks.get());
    canbus::HostLink::Release(link);
    const std::lock_guard lock(mutex);
    return came;
}

// A gateway's configuration service on a thread of its own, as a gateway
// answers while the device waits: answers read requests with its record and
// takes what is written.
class ConfigService {
public:
    ConfigService() : socket(platform::UdpSocket::Open())
    {
        socket->Bind(0, htonl(INADDR_LOOPBACK));
        serving = std::thread([this] { Serve(); });
    }
    ~ConfigService()
    {
        stop = true;
        serving.join();
    }
    quint16 Port() const { return socket->LocalPort(); }
    int Writes() const { return writes.load(); }

private:
    void Serve()
    {
        std::vector<char> buffer(65536);
        while (!stop) {
            platform::SocketAddress from;
            if (!socket->WaitForDatagram(10))
                continue;
            const platform::Received got = socket->ReceiveFrom(buffer.data(), buffer.size(), from);
            if (got.status != platform::Received::Datagram)
                continue;
            const protocol::ConfigCommand command =
                protocol::ParseConfigCommand(QByteArray(buffer.data(), int(got.length)));
            if (command.kind == protocol::ConfigCommand::Read) {
                const QByteArray reply = protocol::ReplyDatagram({record, {}});
                socket->SendTo(reply.constData(), std::size_t(reply.size()), from);
            }
            if (command.kind == protocol::ConfigCommand::Write) {
                record = command.record;
                ++writes;
            }
        }
    }

    const std::shared_ptr<platform::UdpSocket> socket;
    protocol::TGatewayConfig record = protocol::DefaultConfig(); // the thread's
    std::atomic<int> writes{0};
    std::atomic<bool> stop{false};
    std::thread serving;
};

} // namespace

class TestFerrixDevices : public QObject {
    Q_OBJECT
private slots:
    void devicesComeAndGoUnderAFlood();
    void devicesOfTwoGatewaysComeAndGoUnderAFlood();
    void recordsArriveInOrder_data();
    void recordsArriveInOrder();
    void devicesWritingTheBitRateComeAndGo();
    void inboxWakesOnlyADeviceAtRest();
    void inboxDropsTheNewestBeyondItsLimit();
    void deviceFarBehindDropsTheNewestAndSaysHowMany();
    void localEchoesCountAgainstTheBound();
    void writeFramesSkipsWhatIsRefused_data();
    void writeFramesSkipsWhatIsRefused();
};

// Both channel ports flood the host port while devices of both channels
// connect, read, disconnect and are destroyed, again and again; each only
// ever gets its channel's frames, and the last one frees the port.
void TestFerrixDevices::devicesComeAndGoUnderAFlood()
{
    const quint16 devicePort = testsupport::FreePortPair();
    const quint16 hostPort = testsupport::FreeUdpPort();
    testsupport::Flood can0(gatewaytest::Record(0, 0, Can0Id, "0"), hostPort, devicePort);
    testsupport::Flood can1(gatewaytest::Record(0, 0, Can1Id, "1"), hostPort, quint16(devicePort + 1));
    QVERIFY(can0.Bound() && can1.Bound());
    for (int round = 0; round < 20; ++round) {
        auto first = std::make_unique<Reader>(devicePort, round % 2, hostPort);
        Reader second(devicePort, 1 - round % 2, hostPort);
        QVERIFY(first->Connected() && second.Connected());
        QTRY_VERIFY(!first->frames.isEmpty() && !second.frames.isEmpty());
        // One leaves by disconnecting, the other by going while frames arrive.
        first->device->disconnectDevice();
        QVERIFY(second.device->writeFrame(QCanBusFrame(0x7FF, "w")));
        QVERIFY(first->OnlyId(round % 2 ? Can1Id : Can0Id));
        QVERIFY(second.OnlyId(round % 2 ? Can0Id : Can1Id));
        first.reset();
    }
    const auto probe = platform::UdpSocket::Open();
    QVERIFY(probe->Bind(hostPort));
}

// Two gateways flood one host port, both channels of the one and CAN0 of
// the other, while devices of either come and go on that port, so that the
// link takes on and lets go of a gateway as the other's frames pour in: each
// device ever gets only its own gateway's channel.
void TestFerrixDevices::devicesOfTwoGatewaysComeAndGoUnderAFlood()
{
    const quint16 first = testsupport::FreePortPair();
    quint16 second = 0;
    do
        second = testsupport::FreePortPair();
    while (second >= first - 1 && second <= first + 1);
    const quint16 hostPort = testsupport::FreeUdpPort();
    testsupport::Flood firstCan0(gatewaytest::Record(0, 0, Can0Id, "0"), hostPort, first);
    testsupport::Flood firstCan1(gatewaytest::Record(0, 0, Can1Id, "1"), hostPort, quint16(first + 1));
    constexpr quint32 SecondCan0Id = 0x300;
    testsupport::Flood secondCan0(gatewaytest::Record(0, 0, SecondCan0Id, "2"), hostPort, second);
    QVERIFY(firstCan0.Bound() && firstCan1.Bound() && secondCan0.Bound());
    for (int round = 0; round < 20; ++round) {
        const int channel = round % 2;
        auto ofFirst = std::make_unique<Reader>(first, channel, hostPort);
        auto ofSecond = std::make_unique<Reader>(second, 0, hostPort);
        QVERIFY(ofFirst->Connected() && ofSecond->Connected());
        QTRY_VERIFY(!ofFirst->frames.isEmpty() && !ofSecond->frames.isEmpty());
        // Either gateway is let go of first, the other's frames still coming.
        (round % 4 < 2 ? ofFirst : ofSecond)->device->disconnectDevice();
        QVERIFY(ofFirst->OnlyId(channel ? Can1Id : Can0Id));
        QVERIFY(ofSecond->OnlyId(SecondCan0Id));
        ofFirst.reset();
        ofSecond.reset();
    }
    const auto probe = platform::UdpSocket::Open();
    QVERIFY(probe->Bind(hostPort));
}

// Devices that write a bit rate as they connect, again and again: let go
// while the exchange runs on its thread, as it ends, or once connected, and
// one changing its rate while connected. Every frame written goes out, once.
void TestFerrixDevices::devicesWritingTheBitRateComeAndGo()
{
    ConfigService service;
    testsupport::UdpPeer gateway(2);
    const quint16 hostPort = testsupport::FreeUdpPort();
    constexpr int Rounds = 12;
    for (int round = 0; round < Rounds; ++round) {
        platform::Expected<std::unique_ptr<QCanBusDevice>> created =
            canbus::CreateDevice(QStringLiteral("127.0.0.1:%1/can%2").arg(gateway.Port()).arg(round % 2));
        QVERIFY(created);
        std::unique_ptr<QCanBusDevice> device = std::move(*created);
        device->setConfigurationParameter(canbus::HostPortKey, hostPort);
        device->setConfigurationParameter(canbus::ConfigPortKey, service.Port());
        device->setConfigurationParameter(QCanBusDevice::BitRateKey, round % 3 ? 250000 : 500000);
        QVERIFY(device->connectDevice());
        QVERIFY(device->writeFrame(QCanBusFrame(quint32(round), "r")));
        switch (round % 3) {
        case 0:
            device.reset();
            break;
        case 1:
            QTRY_COMPARE(device->state(), QCanBusDevice::ConnectedState);
            device->setConfigurationParameter(QCanBusDevice::BitRateKey, 125000);
            device.reset();
            break;
        default:
            QTRY_COMPARE(device->state(), QCanBusDevice::ConnectedState);
            device->disconnectDevice();
            break;
        }
    }
    QVERIFY(gateway.WaitForArrivals(Rounds));
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Received(0).size() + gateway.Received(1).size(), Rounds);
    QVERIFY(service.Writes() > 0);
}

// Numbered frames in datagrams of ten records, several lists' worth, come
// out of readAllFrames in the order they were sent, each with its
// datagram's arrival time; with local echo, a
// frame written after they arrived comes after all of them.
void TestFerrixDevices::recordsArriveInOrder_data()
{
    QTest::addColumn<bool>("echo");
    QTest::newRow("read") << false;
    QTest::newRow("then written with local echo") << true;
}

void TestFerrixDevices::recordsArriveInOrder()
{
    QFETCH(bool, echo);
    testsupport::UdpPeer gateway(2);
    const quint16 hostPort = testsupport::FreeUdpPort();
    Reader reader(gateway.Port(), 1, hostPort, echo);
    QVERIFY(reader.Connected());
    constexpr int Frames = 3000;
    constexpr int Pause = Frames / 2;
    constexpr qint64 PauseUs = 30000;
    for (int first = 0; first < Frames; first += 10) {
        if (first == Pause)
            QThread::usleep(PauseUs);
        QByteArray datagram;
        for (int id = first; id < first + 10; ++id)
            datagram += gatewaytest::Record(1, 0, quint32(id), QByteArray::number(id % 100));
        QVERIFY(gateway.Send(datagram, hostPort, 1));
    }
    if (echo) {
        // The receive thread takes them in; this thread hands nothing on
        // until the write.
        QVERIFY(TakenInUpToNow(gateway, hostPort));
        QVERIFY(reader.device->writeFrame(QCanBusFrame(0x7FF, "echo")));
        QCOMPARE(reader.frames.size(), Frames + 1);
        QVERIFY(reader.frames.last().hasLocalEcho());
        reader.frames.removeLast();
    }
    QTRY_COMPARE(reader.frames.size(), Frames);
    for (int id = 0; id < Frames; ++id) {
        QCOMPARE(reader.frames[id].frameId(), quint32(id));
        QCOMPARE(reader.frames[id].payload(), QByteArray::number(id % 100));
    }
    // Each frame carries its datagram's arrival time, across the lists the
    // device hands over: the same within a datagram, never earlier than the
    // datagram before, and the pause between two datagrams shows.
    const auto microseconds = [&reader](int id) {
        const QCanBusFrame::TimeStamp stamp = reader.frames[id].timeStamp();
        return stamp.seconds() * 1000000 + stamp.microSeconds();
    };
    for (int id = 1; id < Frames; ++id) {
        if (id % 10 != 0)
            QCOMPARE(microseconds(id), microseconds(id - 1));
        QVERIFY(microseconds(id) >= microseconds(id - 1));
    }
    QVERIFY(microseconds(Pause) - microseconds(Pause - 1) >= PauseUs * 2 / 3);
    // Once the burst is over the device rests; a lone frame wakes it.
    QTest::qWait(20);
    QVERIFY(gateway.Send(gatewaytest::Record(1, 0, Frames, "last"), hostPort, 1));
    QTRY_COMPARE(reader.frames.size(), Frames + 1);
    QCOMPARE(reader.frames.last().frameId(), quint32(Frames));
}

// The receive thread wakes the device only when it has found its inbox
// empty; while it keeps finding frames, it comes back by itself.
void TestFerrixDevices::inboxWakesOnlyADeviceAtRest()
{
    int wakes = 0;
    canbus::ChannelInbox inbox([&wakes] { ++wakes; });
    const QByteArray record = gatewaytest::Record(0, 0, 0x123, "ab");
    const auto push = [&] { inbox.Push(reinterpret_cast<const std::uint8_t *>(record.constData()), 1, 7); };
    canbus::Arrivals taken;
    // The datagrams taken, with the time of the last.
    const auto datagrams = [&taken](std::int64_t *lastNs) {
        canbus::Arrivals::Cursor cursor;
        canbus::Arrivals::Datagram datagram;
        int count = 0;
        for (; taken.Next(cursor, datagram); ++count)
            *lastNs = datagram.receivedNs;
        return count;
    };
    std::int64_t lastNs = 0;
    push();
    push();
    QCOMPARE(wakes, 1);
    QVERIFY(inbox.Take(taken));
    QCOMPARE(datagrams(&lastNs), 2);
    QCOMPARE(lastNs, 7);
    push();
    QCOMPARE(wakes, 1);
    QVERIFY(inbox.Take(taken));
    QCOMPARE(datagrams(&lastNs), 1);
    QVERIFY(!inbox.Take(taken));
    QVERIFY(taken.empty());
    push();
    QCOMPARE(wakes, 2);
}

// Beyond its limit of records not yet released, the inbox drops the newest
// and counts them; the first drop wakes the device even while it is awake,
// and the next only once the device has reported them.
void TestFerrixDevices::inboxDropsTheNewestBeyondItsLimit()
{
    int wakes = 0;
    canbus::ChannelInbox inbox([&wakes] { ++wakes; }, 5);
    QByteArray records;
    for (quint32 id = 0; id < 4; ++id)
        records += gatewaytest::Record(0, 0, id, "x");
    const auto push = [&](std::size_t count) {
        inbox.Push(reinterpret_cast<const std::uint8_t *>(records.constData()), count, 7);
    };
    canbus::Arrivals taken;
    const auto counts = [&taken] {
        QList<std::size_t> found;
        canbus::Arrivals::Cursor cursor;
        canbus::Arrivals::Datagram datagram;
        while (taken.Next(cursor, datagram))
            found << datagram.count;
        return found;
    };
    push(3);
    push(3);
    QCOMPARE(inbox.Dropped(), std::uint64_t(1));
    QCOMPARE(wakes, 2);
    push(1);
    QCOMPARE(inbox.Dropped(), std::uint64_t(2));
    QCOMPARE(wakes, 2);
    QVERIFY(inbox.Take(taken));
    QCOMPARE(counts(), (QList<std::size_t>{3, 2}));
    // Three read: two still kept, room for three.
    QCOMPARE(inbox.Release(3), std::size_t(2));
    inbox.DropsReported();
    push(4);
    QCOMPARE(inbox.Dropped(), std::uint64_t(3));
    QCOMPARE(wakes, 3);
    QVERIFY(inbox.Take(taken));
    QCOMPARE(counts(), QList<std::size_t>{3});
}

// A program that reads nothing while 300,000 frames arrive: the device keeps
// the first canbus::MostWaiting, in order, and drops the newest. Once the
// program has read, it reports how many were dropped, once, and frames
// arrive again. Whatever the receive thread took in after the read counts
// as kept; every frame sent is either read or counted.
void TestFerrixDevices::deviceFarBehindDropsTheNewestAndSaysHowMany()
{
    testsupport::UdpPeer gateway(2);
    const quint16 hostPort = testsupport::FreeUdpPort();
    platform::Expected<std::unique_ptr<QCanBusDevice>> created =
        canbus::CreateDevice(QStringLiteral("127.0.0.1:%1/can0").arg(gateway.Port()));
    QVERIFY(created);
    QCanBusDevice &device = **created;
    device.setConfigurationParameter(canbus::HostPortKey, hostPort);
    QVERIFY(device.connectDevice());
    QStringList reported;
    connect(&device, &QCanBusDevice::errorOccurred, this, [&](QCanBusDevice::CanBusError kind) {
        if (kind == QCanBusDevice::ReadError)
            reported << device.errorString();
    });
    constexpr int Datagrams = 300;
    constexpr int PerDatagram = 1000;
    constexpr quint32 Marker = 0x1FFFFFFF;
    for (int first = 0; first < Datagrams * PerDatagram; first += PerDatagram) {
        QByteArray datagram;
        for (int id = first; id < first + PerDatagram; ++id)
            datagram += gatewaytest::Record(1, 0, quint32(id), "d");
        QVERIFY(gateway.Send(datagram, hostPort, 0));
    }
    QTRY_COMPARE(device.framesAvailable(), qint64(canbus::MostWaiting));
    QVERIFY(reported.isEmpty());
    QList<QCanBusFrame> read = device.readAllFrames();
    QTRY_COMPARE(reported.size(), 1);
    QVERIFY(gateway.Send(gatewaytest::Record(1, 0, Marker, "m"), hostPort, 0));
    QTRY_VERIFY((read += device.readAllFrames(), !read.isEmpty() && read.last().frameId() == Marker));
    read.removeLast();
    for (int i = 0; i < int(canbus::MostWaiting); ++i)
        QCOMPARE(read[i].frameId(), quint32(i));
    for (int i = int(canbus::MostWaiting); i < read.size(); ++i)
        QVERIFY(read[i].frameId() > read[i - 1].frameId());
    const qint64 dropped = qint64(Datagrams) * PerDatagram - read.size();
    QVERIFY(dropped > 0);
    QVERIFY2(reported[0].startsWith(QStringLiteral("%1 received frames were dropped").arg(dropped)),
             qPrintable(reported[0]));
    QCOMPARE(reported.size(), 1);
}

// The local echoes of a program that writes and never reads are kept up to
// the same bound; the rest are dropped and reported once it has read.
void TestFerrixDevices::localEchoesCountAgainstTheBound()
{
    testsupport::UdpPeer gateway(2);
    Reader writer(gateway.Port(), 0, testsupport::FreeUdpPort(), true);
    QVERIFY(writer.Connected());
    QCanBusDevice &device = *writer.device;
    // Frames are read by hand here.
    device.disconnect(&device, &QCanBusDevice::framesReceived, nullptr, nullptr);
    QStringList reported;
    connect(&device, &QCanBusDevice::errorOccurred, this, [&](QCanBusDevice::CanBusError kind) {
        if (kind == QCanBusDevice::ReadError)
            reported << device.errorString();
    });
    constexpr std::size_t Beyond = 100;
    const std::vector<QCanBusFrame> frames(canbus::MostWaiting + Beyond, QCanBusFrame(0x12, "e"));
    auto *ferrix = qobject_cast<canbus::FerrixDevice *>(&device);
    QVERIFY(ferrix);
    QCOMPARE(ferrix->WriteFrames(frames.data(), frames.size()), frames.size());
    QCOMPARE(device.framesAvailable(), qint64(canbus::MostWaiting));
    QVERIFY(reported.isEmpty());
    QCOMPARE(device.readAllFrames().size(), qsizetype(canbus::MostWaiting));
    QTRY_COMPARE(reported.size(), 1);
    QVERIFY2(reported[0].startsWith(QStringLiteral("%1 received frames were dropped").arg(Beyond)),
             qPrintable(reported[0]));
}

// A hundred frames written at once go out in a few system calls, in order,
// one datagram each; a frame the gateway cannot carry, and frames the system
// refuses, are skipped with the error set, and the count, the written
// signal and the local echoes cover exactly the frames that went out.
void TestFerrixDevices::writeFramesSkipsWhatIsRefused_data()
{
    QTest::addColumn<int>("unsendable");  // the frame with 12 data bytes, or -1
    QTest::addColumn<int>("systemTakes"); // datagrams before the system refuses all
    QTest::addColumn<QString>("error");
    QTest::newRow("all sent") << -1 << 1000 << QString();
    QTest::newRow("one too long") << 40 << 1000 << "12 data bytes";
    QTest::newRow("system refuses from the 71st") << -1 << 70 << "sending to 127.0.0.1:";
}

void TestFerrixDevices::writeFramesSkipsWhatIsRefused()
{
    QFETCH(int, unsendable);
    QFETCH(int, systemTakes);
    QFETCH(QString, error);
    constexpr int Count = 100;
    testsupport::UdpPeer gateway(2);
    Reader reader(gateway.Port(), 1, testsupport::FreeUdpPort(), true);
    QVERIFY(reader.Connected());
    qint64 signalled = 0;
    connect(reader.device.get(), &QCanBusDevice::framesWritten, this, [&](qint64 count) { signalled += count; });
    // Reading the echoes clears the device's error; what it reported stays.
    QStringList reported;
    connect(reader.device.get(), &QCanBusDevice::errorOccurred, this, [&](QCanBusDevice::CanBusError kind) {
        if (kind == QCanBusDevice::WriteError)
            reported.append(reader.device->errorString());
    });
    QList<QCanBusFrame> frames;
    QList<QByteArray> expected;
    for (int id = 0; id < Count; ++id) {
        const QByteArray payload = id == unsendable ? QByteArray(12, 'x') : QByteArray::number(id);
        frames.append(QCanBusFrame(quint32(id), payload));
        if (id != unsendable && expected.size() < systemTakes)
            expected.append(gatewaytest::Record(0, 0, quint32(id), payload));
    }
    auto *device = qobject_cast<canbus::FerrixDevice *>(reader.device.get());
    QVERIFY(device);
    std::size_t written = 0;
    {
        // Seven a call, as the system may take fewer than offered.
        testsupport::SendFaults faults(7, std::size_t(systemTakes));
        written = device->WriteFrames(frames.constData(), std::size_t(frames.size()));
    }
    QCOMPARE(written, std::size_t(expected.size()));
    QCOMPARE(signalled, qint64(expected.size()));
    const int refused = error.isEmpty() ? 0 : Count - int(expected.size());
    QCOMPARE(reported.size(), refused);
    for (const QString &text : reported)
        QVERIFY2(text.contains(error), qPrintable(text));
    QVERIFY(gateway.WaitForArrivals(int(expected.size())));
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Received(1), expected);
    QCOMPARE(reader.frames.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY(reader.frames[i].hasLocalEcho());
        QCOMPARE(gatewaytest::Record(0, 0, reader.frames[i].frameId(), reader.frames[i].payload()), expected[i]);
    }
}

QTEST_GUILESS_MAIN(TestFerrixDevices)
#include "tst_ferrix_devices.moc"
