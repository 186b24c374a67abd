// The plugin's devices against a gateway played by this test's own sockets,
// so that it runs where no process may be started (ThreadSanitizer): the
// receive thread, the shared host port and the devices' threads under load.
#include "ChannelInbox.h"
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
#include <condition_variable>
#include <memory>
#include <mutex>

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
        QString error;
        device = canbus::CreateDevice(QStringLiteral("127.0.0.1:%1/can%2").arg(devicePort).arg(channel), &error);
        if (!device)
            return;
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
// at hostPort has handed on a marker that the gateway sends now from CAN0,
// and so every datagram the gateway sent before it.
bool TakenInUpToNow(testsupport::UdpPeer &gateway, quint16 hostPort)
{
    QString error;
    const platform::GatewayChannel can0 =
        platform::ReadGatewayChannel(QStringLiteral("127.0.0.1:%1/can0").arg(gateway.Port()));
    std::shared_ptr<canbus::HostLink> link = canbus::HostLink::Acquire(hostPort, can0.gateway, &error);
    if (!link)
        return false;
    std::mutex mutex;
    std::condition_variable woken;
    bool came = false;
    const auto marks = std::make_shared<canbus::ChannelInbox>([&] {
        const std::lock_guard lock(mutex);
        came = true;
        woken.notify_one();
    });
    link->Attach(0, marks);
    if (gateway.Send(gatewaytest::Record(0, 0, 0x7EE, "marker"), hostPort, 0)) {
        std::unique_lock lock(mutex);
        woken.wait_for(lock, std::chrono::seconds(10), [&came] { return came; });
    }
    link->Detach(0, marks.get());
    canbus::HostLink::Release(link);
    const std::lock_guard lock(mutex);
    return came;
}

} // namespace

class TestFerrixDevices : public QObject {
    Q_OBJECT
private slots:
    void devicesComeAndGoUnderAFlood();
    void recordsArriveInOrder_data();
    void recordsArriveInOrder();
    void inboxWakesOnlyADeviceAtRest();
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
    QTest::newRow("system refuses from the 71st") << -1 << 70 << "sending to port";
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
