// SPDX-License-Identifier: GPL-3.0-or-later
// The "ferrix" Qt Serial Bus plugin, loaded by Qt from the build folder
// (QT_PLUGIN_PATH), against a real corvane-gateway whose loop wires CAN0 to
// CAN1.
#include "FerrixKeys.h"
#include "GatewayProcess.h"
#include "Ports.h"
#include "StateFile.h"
#include "UdpPeer.h"
#include "UdpSocket.h"

#include <QCanBus>
#include <QDateTime>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <memory>

using gatewaytest::GatewayProcess;
using Filter = QCanBusDevice::Filter;
using Filters = QList<QCanBusDevice::Filter>;

namespace {

QCanBusFrame Frame(quint32 id, const QByteArray &payload, bool extended = false, bool remote = false)
{
    QCanBusFrame frame(id, payload);
    frame.setExtendedFrameFormat(extended);
    if (remote)
        frame.setFrameType(QCanBusFrame::RemoteRequestFrame);
    return frame;
}

Filter Exact(quint32 id)
{
    Filter filter;
    filter.frameId = id;
    filter.frameIdMask = 0x1FFFFFFF;
    return filter;
}

// A device of the plugin and every frame it has received so far.
struct Channel {
    std::unique_ptr<QCanBusDevice> device;
    QList<QCanBusFrame> frames;

    QList<quint32> Ids() const
    {
        QList<quint32> ids;
        for (const QCanBusFrame &frame : frames)
            ids << frame.frameId();
        return ids;
    }
};

} // namespace

class TestFerrixPlugin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void frameCrossesTheLoop_data();
    void frameCrossesTheLoop();
    void eachDeviceGetsOnlyItsChannel();
    void devicesOfOneProcessShareTheHostPort();
    void gatewaysShareTheHostPort();
    void overlappingGatewaysAreRefused();
    void hostPortFromTheEnvironment();
    void portHeldByAnotherProgramIsAConnectionError();
    void filters_data();
    void filters();
    void badFilterIsAConfigurationError();
    void localEcho_data();
    void localEcho();
    void devicesOfOneChannelSeeEachOthersFrames();
    void unsendableFramesAreRefused_data();
    void unsendableFramesAreRefused();
    void badInterfaceNamesAreRefused_data();
    void badInterfaceNamesAreRefused();
    void bitRateIsWrittenToTheGateway_data();
    void bitRateIsWrittenToTheGateway();
    void inexactBitRateIsAConfigurationError();
    void withoutBitRateNothingGoesToTheConfigurationPort();
    void connectingWritesTheBitRateThenSendsWhatWasWritten();
    void bitRateWithoutAnAnswerIsAConfigurationError_data();
    void bitRateWithoutAnAnswerIsAConfigurationError();
    void devicesConnectingTogetherShareTheHostPort();
    void lastBitRateSetWins_data();
    void lastBitRateSetWins();
    void framesKeptWhileConnectingGoOutWhenLetGo_data();
    void framesKeptWhileConnectingGoOutWhenLetGo();
    void canbusutilSendsAtABitRate();

private:
    // A device for channel of the test's gateway at its host port, with
    // what it receives collected; not yet connected.
    std::unique_ptr<Channel> Open(int channel, quint16 devicePort = 0);
    bool Connect(Channel &channel);
    QString Name(int channel) const;
    // The channel's BTR0 and BTR1 as the gateway stored them.
    QPair<int, int> StoredTiming(int channel) const;

    quint16 hostPort = 0;
    std::unique_ptr<GatewayProcess> gateway;
};

void TestFerrixPlugin::init()
{
    hostPort = testsupport::FreeUdpPort();
    gateway = std::make_unique<GatewayProcess>(gatewaytest::RecordSendingTo(hostPort));
    QVERIFY(gateway->Start());
}

void TestFerrixPlugin::cleanup() { gateway.reset(); }

QString TestFerrixPlugin::Name(int channel) const
{
    return QStringLiteral("127.0.0.1:%1/can%2").arg(gateway->DevicePort()).arg(channel);
}

QPair<int, int> TestFerrixPlugin::StoredTiming(int channel) const
{
    const platform::Expected<protocol::TGatewayConfig> stored = emulator::LoadState(gateway->StatePath());
    if (!stored) {
        qWarning("%s", qPrintable(stored.Error()));
        return {-1, -1};
    }
    return {stored->Can(channel).Btr0, stored->Can(channel).Btr1};
}

std::unique_ptr<Channel> TestFerrixPlugin::Open(int channel, quint16 devicePort)
{
    const QString name = devicePort ? QStringLiteral("127.0.0.1:%1/can%2").arg(devicePort).arg(channel)
                                    : Name(channel);
    QString error;
    auto opened = std::make_unique<Channel>();
    opened->device.reset(QCanBus::instance()->createDevice(QStringLiteral("ferrix"), name, &error));
    if (!opened->device) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    opened->device->setConfigurationParameter(canbus::HostPortKey, hostPort);
    Channel *collecting = opened.get();
    connect(opened->device.get(), &QCanBusDevice::framesReceived, this,
            [collecting] { collecting->frames += collecting->device->readAllFrames(); });
    return opened;
}

bool TestFerrixPlugin::Connect(Channel &channel)
{
    // With a bit rate to write, the device connects once the gateway has it.
    if (!channel.device->connectDevice()
        || !QTest::qWaitFor([&channel] { return channel.device->state() != QCanBusDevice::ConnectingState; })
        || channel.device->state() != QCanBusDevice::ConnectedState) {
        qWarning("%s", qPrintable(channel.device->errorString()));
        return false;
    }
    return true;
}

void TestFerrixPlugin::frameCrossesTheLoop_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QCanBusFrame>("frame");
    QTest::newRow("can0 to can1, standard data") << 0 << Frame(0x123, QByteArray::fromHex("1122"));
    QTest::newRow("can0 to can1, extended, 8 bytes") << 0 << Frame(0x18DAF110, QByteArray::fromHex("0102030405060708"), true);
    QTest::newRow("can0 to can1, no data") << 0 << Frame(0x7FF, {});
    QTest::newRow("can1 to can0, remote of length 3") << 1 << Frame(0x321, QByteArray(3, '\0'), false, true);
    QTest::newRow("can1 to can0, extended remote") << 1 << Frame(0x1ABCDEF, {}, true, true);
}

void TestFerrixPlugin::frameCrossesTheLoop()
{
    QFETCH(int, from);
    QFETCH(QCanBusFrame, frame);
    const auto sender = Open(from);
    const auto receiver = Open(1 - from);
    QVERIFY(sender && receiver);
    QVERIFY(Connect(*sender));
    QVERIFY(Connect(*receiver));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(sender->device->writeFrame(frame));
    QTRY_COMPARE(receiver->frames.size(), 1);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QCanBusFrame got = receiver->frames[0];
    QCOMPARE(got.frameId(), frame.frameId());
    QCOMPARE(got.hasExtendedFrameFormat(), frame.hasExtendedFrameFormat());
    QCOMPARE(got.frameType(), frame.frameType());
    QCOMPARE(got.payload().size(), frame.payload().size());
    if (frame.frameType() == QCanBusFrame::DataFrame)
        QCOMPARE(got.payload(), frame.payload());
    QVERIFY(!got.hasLocalEcho());
    // The receive time of the datagram, on the wall clock.
    const qint64 stamp = got.timeStamp().seconds() * 1000 + got.timeStamp().microSeconds() / 1000;
    QVERIFY2(stamp >= before - 1 && stamp <= after + 1,
             qPrintable(QStringLiteral("%1 not in %2..%3").arg(stamp).arg(before).arg(after)));
    QCOMPARE(sender->frames.size(), 0);
}

// can1 gets what was written on can0; the marker written on can1 afterwards
// is all that can0 gets.
void TestFerrixPlugin::eachDeviceGetsOnlyItsChannel()
{
    const auto can0 = Open(0);
    const auto can1 = Open(1);
    QVERIFY(can0 && can1);
    QVERIFY(Connect(*can0));
    QVERIFY(Connect(*can1));
    QVERIFY(can0->device->writeFrame(Frame(0x100, "a")));
    QTRY_COMPARE(can1->Ids(), QList<quint32>{0x100});
    QVERIFY(can1->device->writeFrame(Frame(0x101, "b")));
    QTRY_COMPARE(can0->Ids(), QList<quint32>{0x101});
    QCOMPARE(can1->Ids(), QList<quint32>{0x100});
}

void TestFerrixPlugin::devicesOfOneProcessShareTheHostPort()
{
    const auto can0 = Open(0);
    const auto can1 = Open(1);
    const auto secondCan1 = Open(1);
    QVERIFY(can0 && can1 && secondCan1);
    QVERIFY(Connect(*can0));
    QVERIFY(Connect(*can1));
    QVERIFY(Connect(*secondCan1));
    QVERIFY(can0->device->writeFrame(Frame(0x200, "x")));
    QTRY_COMPARE(can1->Ids(), QList<quint32>{0x200});
    QTRY_COMPARE(secondCan1->Ids(), QList<quint32>{0x200});

    // The socket stays while one device uses it.
    can1->device->disconnectDevice();
    QCOMPARE(can1->device->state(), QCanBusDevice::UnconnectedState);
    QVERIFY(can0->device->writeFrame(Frame(0x201, "y")));
    QTRY_COMPARE(secondCan1->Ids(), (QList<quint32>{0x200, 0x201}));
    QCOMPARE(can1->Ids(), QList<quint32>{0x200});

    // The last one frees the port.
    secondCan1->device->disconnectDevice();
    const auto probe = platform::UdpSocket::Open();
    QVERIFY(!probe->Bind(hostPort));
    can0->device.reset();
    QVERIFY(probe->Bind(hostPort));
}

// Three gateways send to one host port: two at one device port on two
// addresses, a third at another device port on the first address. One
// device per gateway channel, all in this program on one socket: each
// receives exactly what was written to the other channel of its own
// gateway, in order, and what each writes goes to its own gateway.
void TestFerrixPlugin::gatewaysShareTheHostPort()
{
    const quint16 shared = testsupport::FreePortPair();
    quint16 other = 0;
    do
        other = testsupport::FreePortPair();
    while (other >= shared - 1 && other <= shared + 1);
    const QList<QPair<QString, quint16>> bench{{"127.0.0.2", shared}, {"127.0.0.3", shared}, {"127.0.0.2", other}};
    std::vector<std::unique_ptr<GatewayProcess>> gateways;
    std::vector<std::unique_ptr<Channel>> devices; // gateway g's channel c at 2 * g + c
    for (const auto &[address, devicePort] : bench) {
        protocol::TGatewayConfig record = gatewaytest::RecordSendingTo(hostPort);
        record.DevUdpPort = devicePort;
        gateways.push_back(std::make_unique<GatewayProcess>(record));
        QVERIFY(gateways.back()->Start({"--listen", address}));
        for (int channel = 0; channel < 2; ++channel) {
            QString error;
            auto device = std::make_unique<Channel>();
            device->device.reset(QCanBus::instance()->createDevice(
                QStringLiteral("ferrix"), QStringLiteral("%1:%2/can%3").arg(address).arg(devicePort).arg(channel),
                &error));
            QVERIFY2(device->device, qPrintable(error));
            device->device->setConfigurationParameter(canbus::HostPortKey, hostPort);
            Channel *collecting = device.get();
            connect(device->device.get(), &QCanBusDevice::framesReceived, this,
                    [collecting] { collecting->frames += collecting->device->readAllFrames(); });
            QVERIFY(Connect(*device));
            devices.push_back(std::move(device));
        }
    }
    // The frames device d writes carry d in their identifier and their
    // number in their data; they come back to the device of the other
    // channel of the same gateway. Rounds, so that no gateway's socket
    // overflows.
    constexpr int Rounds = 5;
    constexpr int PerRound = 20;
    const auto frame = [](int device, int number) {
        QByteArray data(4, '\0');
        qToBigEndian(quint32(number), data.data());
        return Frame(0x100 + quint32(device), data);
    };
    for (int round = 0; round < Rounds; ++round) {
        for (int number = round * PerRound; number < (round + 1) * PerRound; ++number)
            for (std::size_t d = 0; d < devices.size(); ++d)
                QVERIFY(devices[d]->device->writeFrame(frame(int(d), number)));
        for (const auto &device : devices)
            QTRY_COMPARE(device->frames.size(), (round + 1) * PerRound);
    }
    QVERIFY(devices[0]->device->writeFrame(frame(0, -1)));
    QTRY_COMPARE(devices[1]->frames.size(), Rounds * PerRound + 1);
    for (std::size_t d = 0; d < devices.size(); ++d) {
        const int from = int(d ^ 1);
        QList<QCanBusFrame> expected;
        for (int number = 0; number < Rounds * PerRound; ++number)
            expected << frame(from, number);
        if (d == 1)
            expected << frame(0, -1);
        QCOMPARE(devices[d]->frames.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(devices[d]->frames[i].frameId(), expected[i].frameId());
            QCOMPARE(devices[d]->frames[i].payload(), expected[i].payload());
        }
    }
    // One socket holds the port for all of them, until the last lets go.
    const auto probe = platform::UdpSocket::Open();
    for (auto &device : devices) {
        QVERIFY(!probe->Bind(hostPort));
        device.reset();
    }
    QVERIFY(probe->Bind(hostPort));
}

// Two gateways at one address whose ports overlap cannot be told apart.
void TestFerrixPlugin::overlappingGatewaysAreRefused()
{
    const auto first = Open(0);
    const auto second = Open(0, quint16(gateway->DevicePort() + 1));
    QVERIFY(first && second);
    QVERIFY(Connect(*first));
    QVERIFY(!second->device->connectDevice());
    QCOMPARE(second->device->error(), QCanBusDevice::ConnectionError);
    QCOMPARE(second->device->errorString(),
             QStringLiteral("the gateways at 127.0.0.1:%1 and 127.0.0.1:%2 share a port, so host port %3 cannot "
                            "tell their frames apart; give one of them device ports of its own")
                 .arg(gateway->DevicePort())
                 .arg(gateway->DevicePort() + 1)
                 .arg(hostPort));
    // The first goes on as it was.
    const auto can1 = Open(1);
    QVERIFY(can1 && Connect(*can1));
    QVERIFY(first->device->writeFrame(Frame(0x222, "z")));
    QTRY_COMPARE(can1->Ids(), QList<quint32>{0x222});
}

void TestFerrixPlugin::hostPortFromTheEnvironment()
{
    const auto receiver = Open(1);
    QVERIFY(receiver);
    receiver->device->setConfigurationParameter(canbus::HostPortKey, QVariant());
    qputenv(canbus::HostPortVariable, QByteArray::number(hostPort));
    const bool connected = Connect(*receiver);
    qunsetenv(canbus::HostPortVariable);
    QVERIFY(connected);
    const auto sender = Open(0);
    QVERIFY(sender && Connect(*sender));
    QVERIFY(sender->device->writeFrame(Frame(0x300, "e")));
    QTRY_COMPARE(receiver->Ids(), QList<quint32>{0x300});
}

void TestFerrixPlugin::portHeldByAnotherProgramIsAConnectionError()
{
    const auto holder = platform::UdpSocket::Open();
    QVERIFY(holder->Bind(hostPort));
    const auto channel = Open(0);
    QVERIFY(channel);
    QSignalSpy errors(channel->device.get(), &QCanBusDevice::errorOccurred);
    QVERIFY(!channel->device->connectDevice());
    QCOMPARE(channel->device->state(), QCanBusDevice::UnconnectedState);
    QCOMPARE(channel->device->error(), QCanBusDevice::ConnectionError);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(channel->device->errorString().contains(QString::number(hostPort)),
             qPrintable(channel->device->errorString()));
}

void TestFerrixPlugin::filters_data()
{
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<QList<QCanBusFrame>>("sent");
    QTest::addColumn<QList<quint32>>("received");
    const QList<QCanBusFrame> mixed{Frame(0x120, "1"), Frame(0x123, "2"), Frame(0x1000123, "3", true),
                                    Frame(0x123, "", false, true), Frame(0x321, "4")};
    Filter remote;
    remote.type = QCanBusFrame::RemoteRequestFrame;
    Filter extended;
    extended.format = Filter::MatchExtendedFormat;
    Filter upper;
    upper.frameId = 0x300;
    upper.frameIdMask = 0x700;
    QTest::newRow("none") << Filters{} << mixed << QList<quint32>{0x120, 0x123, 0x1000123, 0x123, 0x321};
    QTest::newRow("one identifier") << Filters{Exact(0x321)} << mixed << QList<quint32>{0x321};
    QTest::newRow("remote frames") << Filters{remote, Exact(0x321)} << mixed << QList<quint32>{0x123, 0x321};
    QTest::newRow("extended frames") << Filters{extended, Exact(0x321)} << mixed << QList<quint32>{0x1000123, 0x321};
    QTest::newRow("masked identifier") << Filters{upper} << mixed << QList<quint32>{0x321};
}

// The last frame sent always passes: once it is there, every other one has
// had its chance.
void TestFerrixPlugin::filters()
{
    QFETCH(Filters, filters);
    QFETCH(QList<QCanBusFrame>, sent);
    QFETCH(QList<quint32>, received);
    const auto sender = Open(0);
    const auto receiver = Open(1);
    QVERIFY(sender && receiver);
    receiver->device->setConfigurationParameter(QCanBusDevice::RawFilterKey, QVariant::fromValue(filters));
    QCOMPARE(receiver->device->error(), QCanBusDevice::NoError);
    QVERIFY(Connect(*sender));
    QVERIFY(Connect(*receiver));
    for (const QCanBusFrame &frame : sent)
        QVERIFY(sender->device->writeFrame(frame));
    QTRY_COMPARE(receiver->Ids().size(), received.size());
    QCOMPARE(receiver->Ids(), received);
}

void TestFerrixPlugin::badFilterIsAConfigurationError()
{
    const auto channel = Open(1);
    QVERIFY(channel);
    const QVariant good = QVariant::fromValue(Filters{Exact(0x123)});
    channel->device->setConfigurationParameter(QCanBusDevice::RawFilterKey, good);
    Filter unknown;
    unknown.type = QCanBusFrame::UnknownFrame;
    channel->device->setConfigurationParameter(QCanBusDevice::RawFilterKey, QVariant::fromValue(Filters{unknown}));
    QCOMPARE(channel->device->error(), QCanBusDevice::ConfigurationError);
    QVERIFY(!channel->device->errorString().isEmpty());
    // The filter set before stays.
    QCOMPARE(channel->device->configurationParameter(QCanBusDevice::RawFilterKey), good);
}

void TestFerrixPlugin::localEcho_data()
{
    QTest::addColumn<bool>("receiveOwn");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

// With ReceiveOwnKey the writer gets its frame back as a local echo before
// the marker that comes back through the loop; without it only the marker.
void TestFerrixPlugin::localEcho()
{
    QFETCH(bool, receiveOwn);
    const auto can0 = Open(0);
    const auto can1 = Open(1);
    QVERIFY(can0 && can1);
    can0->device->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, receiveOwn);
    QVERIFY(Connect(*can0));
    QVERIFY(Connect(*can1));
    const QCanBusFrame written = Frame(0x1CEC00FF, QByteArray::fromHex("C0FFEE"), true);
    QVERIFY(can0->device->writeFrame(written));
    QTRY_COMPARE(can1->frames.size(), 1);
    QVERIFY(can1->device->writeFrame(Frame(0x7E, "m")));
    QTRY_COMPARE(can0->Ids().size(), receiveOwn ? 2 : 1);
    QCOMPARE(can0->Ids().last(), 0x7Eu);
    if (receiveOwn) {
        const QCanBusFrame echo = can0->frames[0];
        QVERIFY(echo.hasLocalEcho());
        QCOMPARE(echo.frameId(), written.frameId());
        QCOMPARE(echo.payload(), written.payload());
    }
    QVERIFY(!can0->frames.last().hasLocalEcho());
    QVERIFY(!can1->frames[0].hasLocalEcho());
}

// As sockets on one SocketCAN interface: what one device of the program
// writes on can0, its other can0 devices receive, stamped with the time of
// the write and without the local-echo mark; the writer itself only with
// ReceiveOwnKey, as a local echo. The can1 device gets both through the
// gateway's loop, and the last of them is the marker that everything has
// arrived.
void TestFerrixPlugin::devicesOfOneChannelSeeEachOthersFrames()
{
    const auto plain = Open(0);
    const auto listener = Open(0);
    const auto echoing = Open(0);
    const auto can1 = Open(1);
    QVERIFY(plain && listener && echoing && can1);
    echoing->device->setConfigurationParameter(QCanBusDevice::ReceiveOwnKey, true);
    for (Channel *channel : {plain.get(), listener.get(), echoing.get(), can1.get()})
        QVERIFY(Connect(*channel));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(plain->device->writeFrame(Frame(0x123, "p")));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(echoing->device->writeFrame(Frame(0x456, "e")));
    QTRY_COMPARE(can1->Ids(), (QList<quint32>{0x123, 0x456}));
    QTRY_COMPARE(listener->Ids(), (QList<quint32>{0x123, 0x456}));
    QTRY_COMPARE(echoing->Ids(), (QList<quint32>{0x123, 0x456}));
    QTRY_COMPARE(plain->Ids(), QList<quint32>{0x456});
    QCOMPARE(listener->frames[0].payload(), QByteArray("p"));
    const QCanBusFrame::TimeStamp stamp = listener->frames[0].timeStamp();
    const qint64 stampMs = stamp.seconds() * 1000 + stamp.microSeconds() / 1000;
    QVERIFY2(stampMs >= before - 1 && stampMs <= after + 1,
             qPrintable(QStringLiteral("%1 not in %2..%3").arg(stampMs).arg(before).arg(after)));
    for (const Channel *channel : {plain.get(), listener.get(), can1.get()}) {
        for (const QCanBusFrame &frame : channel->frames)
            QVERIFY(!frame.hasLocalEcho());
    }
    QVERIFY(!echoing->frames[0].hasLocalEcho());
    QVERIFY(echoing->frames[1].hasLocalEcho());
    QCOMPARE(plain->frames.size(), 1);
}

void TestFerrixPlugin::unsendableFramesAreRefused_data()
{
    QTest::addColumn<QCanBusFrame>("frame");
    QTest::addColumn<QString>("message");
    QCanBusFrame fd(0x123, QByteArray(8, '\1'));
    fd.setFlexibleDataRateFormat(true);
    QCanBusFrame error(QCanBusFrame::ErrorFrame);
    error.setError(QCanBusFrame::BusOffError);
    QTest::newRow("12 data bytes") << Frame(0x123, QByteArray(12, '\1')) << "12 data bytes";
    QTest::newRow("flexible data rate") << fd << "flexible-data-rate";
    QTest::newRow("error frame") << error << "error frame";
    QTest::newRow("invalid") << QCanBusFrame(QCanBusFrame::InvalidFrame) << "invalid";
}

// Against a recording peer in the gateway's place: nothing of a refused
// frame goes out, and the frame written after it arrives alone.
void TestFerrixPlugin::unsendableFramesAreRefused()
{
    QFETCH(QCanBusFrame, frame);
    QFETCH(QString, message);
    testsupport::UdpPeer peer(2);
    const auto channel = Open(0, peer.Port());
    QVERIFY(channel && Connect(*channel));
    QSignalSpy written(channel->device.get(), &QCanBusDevice::framesWritten);
    QVERIFY(!channel->device->writeFrame(frame));
    QCOMPARE(channel->device->error(), QCanBusDevice::WriteError);
    QVERIFY2(channel->device->errorString().contains(message), qPrintable(channel->device->errorString()));
    QVERIFY(channel->device->writeFrame(Frame(0x55, "ok")));
    QVERIFY(peer.WaitForArrivals(1));
    QVERIFY(peer.Settle());
    QCOMPARE(peer.Received(0), QList<QByteArray>{gatewaytest::Record(0, 0, 0x55, "ok")});
    QCOMPARE(written.size(), 1);
}

void TestFerrixPlugin::badInterfaceNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no channel") << "127.0.0.1";
    QTest::newRow("channel 2") << "127.0.0.1/can2";
    QTest::newRow("both channels") << "127.0.0.1/any";
    QTest::newRow("host name") << "localhost/can0";
    QTest::newRow("port 65535") << "127.0.0.1:65535/can0";
}

void TestFerrixPlugin::badInterfaceNamesAreRefused()
{
    QFETCH(QString, name);
    QString error;
    std::unique_ptr<QCanBusDevice> device(QCanBus::instance()->createDevice(QStringLiteral("ferrix"), name, &error));
    QVERIFY(!device);
    QVERIFY2(error.contains(name) && error.contains(QLatin1String("ADDRESS[:DEVICE_PORT]/can0")), qPrintable(error));
}

void TestFerrixPlugin::bitRateIsWrittenToTheGateway_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<int>("btr0");
    QTest::addColumn<int>("btr1");
    QTest::addColumn<bool>("whileConnected");
    QTest::newRow("can0 at 250 kbit/s") << 0 << 250000 << 0x01 << 0x1C << false;
    QTest::newRow("can1 at 400 kbit/s") << 1 << 400000 << 0x00 << 0x2F << false;
    QTest::newRow("can1 at 1 Mbit/s, set while connected") << 1 << 1000000 << 0x00 << 0x14 << true;
    QTest::newRow("can0 at 125 kbit/s, set while connected") << 0 << 125000 << 0x03 << 0x1C << true;
}

void TestFerrixPlugin::bitRateIsWrittenToTheGateway()
{
    QFETCH(int, channel);
    QFETCH(int, bitRate);
    QFETCH(int, btr0);
    QFETCH(int, btr1);
    QFETCH(bool, whileConnected);
    const platform::Expected<protocol::TGatewayConfig> before = emulator::LoadState(gateway->StatePath());
    QVERIFY2(before, qPrintable(before.Error()));
    const auto device = Open(channel);
    QVERIFY(device);
    device->device->setConfigurationParameter(canbus::ConfigPortKey, gateway->ConfigPort());
    if (whileConnected)
        QVERIFY(Connect(*device));
    device->device->setConfigurationParameter(QCanBusDevice::BitRateKey, bitRate);
    QCOMPARE(device->device->error(), QCanBusDevice::NoError);
    if (whileConnected)
        QTRY_COMPARE(device->device->configurationParameter(QCanBusDevice::BitRateKey), QVariant(bitRate));
    else
        QVERIFY(Connect(*device));
    const platform::Expected<protocol::TGatewayConfig> after = emulator::LoadState(gateway->StatePath());
    QVERIFY2(after, qPrintable(after.Error()));
    protocol::TGatewayConfig expected = *before;
    expected.Can(channel).Btr0 = std::uint8_t(btr0);
    expected.Can(channel).Btr1 = std::uint8_t(btr1);
    QCOMPARE(after->ToBytes(), expected.ToBytes());
}

void TestFerrixPlugin::inexactBitRateIsAConfigurationError()
{
    const auto device = Open(0);
    QVERIFY(device);
    device->device->setConfigurationParameter(canbus::ConfigPortKey, gateway->ConfigPort());
    device->device->setConfigurationParameter(QCanBusDevice::BitRateKey, 123457);
    QVERIFY(!device->device->connectDevice());
    QCOMPARE(device->device->error(), QCanBusDevice::ConfigurationError);
    QVERIFY2(device->device->errorString().contains(QLatin1String("123457")), qPrintable(device->device->errorString()));
    QVERIFY(gateway->Counters().contains(QLatin1String("configuration: 0 reads, 0 writes")));
}

void TestFerrixPlugin::withoutBitRateNothingGoesToTheConfigurationPort()
{
    const auto can0 = Open(0);
    const auto can1 = Open(1);
    QVERIFY(can0 && can1);
    QVERIFY(Connect(*can0));
    QVERIFY(Connect(*can1));
    QVERIFY(can0->device->writeFrame(Frame(0x42, "z")));
    QTRY_COMPARE(can1->frames.size(), 1);
    QVERIFY2(gateway->Counters().contains(QLatin1String("configuration: 0 reads, 0 writes")),
             qPrintable(gateway->ErrorOutput()));
}

// What a device reports, in order, while this lives: its states and its
// errors.
struct Events {
    QStringList seen;
    QObject listening;

    explicit Events(QCanBusDevice &device)
    {
        QObject::connect(&device, &QCanBusDevice::stateChanged, &listening,
                         [this](QCanBusDevice::CanBusDeviceState state) { seen << State(state); });
        QObject::connect(&device, &QCanBusDevice::errorOccurred, &listening,
                         [this](QCanBusDevice::CanBusError error) { seen << QStringLiteral("error %1").arg(int(error)); });
    }
    static QString State(QCanBusDevice::CanBusDeviceState state)
    {
        switch (state) {
        case QCanBusDevice::UnconnectedState:
            return QStringLiteral("unconnected");
        case QCanBusDevice::ConnectingState:
            return QStringLiteral("connecting");
        case QCanBusDevice::ConnectedState:
            return QStringLiteral("connected");
        case QCanBusDevice::ClosingState:
            return QStringLiteral("closing");
        }
        return {};
    }
};

const QString ConfigurationErrorSeen = QStringLiteral("error %1").arg(int(QCanBusDevice::ConfigurationError));

// Connecting with a bit rate returns at once, in ConnectingState: the
// timing is written meanwhile, the frames written are kept (and refused as
// ever when the gateway cannot carry them), and once connected they go out
// in order.
void TestFerrixPlugin::connectingWritesTheBitRateThenSendsWhatWasWritten()
{
    const auto can0 = Open(0);
    const auto can1 = Open(1);
    QVERIFY(can0 && can1);
    QVERIFY(Connect(*can1));
    QCanBusDevice &device = *can0->device;
    device.setConfigurationParameter(canbus::ConfigPortKey, gateway->ConfigPort());
    device.setConfigurationParameter(QCanBusDevice::BitRateKey, 500000);
    const Events events(device);
    qint64 written = 0;
    connect(&device, &QCanBusDevice::framesWritten, this, [&written](qint64 count) { written += count; });
    QVERIFY(device.connectDevice());
    QCOMPARE(device.state(), QCanBusDevice::ConnectingState);
    QVERIFY(device.writeFrame(Frame(0x101, "a")));
    QVERIFY(!device.writeFrame(Frame(0x102, QByteArray(9, 'x'))));
    QCOMPARE(device.error(), QCanBusDevice::WriteError);
    QVERIFY(device.writeFrame(Frame(0x103, "c")));
    QCOMPARE(device.framesToWrite(), 2);
    QCOMPARE(StoredTiming(0), qMakePair(0x00, 0x14));
    QTRY_COMPARE(can1->Ids(), (QList<quint32>{0x101, 0x103}));
    QCOMPARE(StoredTiming(0), qMakePair(0x00, 0x1C));
    QCOMPARE(events.seen, (QStringList{"connecting", QStringLiteral("error %1").arg(int(QCanBusDevice::WriteError)),
                                       "connected"}));
    QCOMPARE(device.framesToWrite(), 0);
    QCOMPARE(written, 2);
}

void TestFerrixPlugin::bitRateWithoutAnAnswerIsAConfigurationError_data()
{
    QTest::addColumn<bool>("whileConnected");
    QTest::newRow("set before connecting") << false;
    QTest::newRow("set while connected") << true;
}

// A configuration port nobody answers at: set before connecting, the device
// reports the error, then is unconnected, and what it kept is dropped; set
// while connected, it stays connected and keeps the rate it had.
void TestFerrixPlugin::bitRateWithoutAnAnswerIsAConfigurationError()
{
    QFETCH(bool, whileConnected);
    testsupport::UdpPeer silent;
    const auto device = Open(0);
    QVERIFY(device && silent.IsBound());
    device->device->setConfigurationParameter(canbus::ConfigPortKey, silent.Port());
    if (whileConnected)
        QVERIFY(Connect(*device));
    const Events events(*device->device);
    device->device->setConfigurationParameter(QCanBusDevice::BitRateKey, 250000);
    QCOMPARE(device->device->error(), QCanBusDevice::NoError);
    if (whileConnected) {
        QTRY_COMPARE_WITH_TIMEOUT(events.seen, QStringList{ConfigurationErrorSeen}, 10000);
        QCOMPARE(device->device->state(), QCanBusDevice::ConnectedState);
        QVERIFY(!device->device->configurationParameter(QCanBusDevice::BitRateKey).isValid());
    } else {
        QVERIFY(device->device->connectDevice());
        QVERIFY(device->device->writeFrame(Frame(0x77, "k")));
        QTRY_COMPARE_WITH_TIMEOUT(events.seen, (QStringList{"connecting", ConfigurationErrorSeen, "unconnected"}),
                                  10000);
        QCOMPARE(device->device->framesToWrite(), 0);
    }
    QVERIFY2(device->device->errorString().contains(QStringLiteral("no reply from 127.0.0.1:%1").arg(silent.Port())),
             qPrintable(device->device->errorString()));
    QCOMPARE(StoredTiming(0), qMakePair(0x00, 0x14));
    QVERIFY(silent.WaitForArrivals(1));
}

// The timing exchange of one device listens at the host port for a while, a
// second here as nobody answers: another device of the program connecting
// meanwhile waits for it in ConnectingState, and then takes the port.
void TestFerrixPlugin::devicesConnectingTogetherShareTheHostPort()
{
    testsupport::UdpPeer silent;
    const auto can0 = Open(0);
    const auto can1 = Open(1);
    QVERIFY(can0 && can1 && silent.IsBound());
    can0->device->setConfigurationParameter(canbus::ConfigPortKey, silent.Port());
    can0->device->setConfigurationParameter(QCanBusDevice::BitRateKey, 20000);
    QVERIFY(can0->device->connectDevice());
    QVERIFY(can1->device->connectDevice());
    QCOMPARE(can1->device->state(), QCanBusDevice::ConnectingState);
    QTRY_COMPARE_WITH_TIMEOUT(can1->device->state(), QCanBusDevice::ConnectedState, 10000);
    QCOMPARE(can0->device->state(), QCanBusDevice::UnconnectedState);
    QCOMPARE(can0->device->error(), QCanBusDevice::ConfigurationError);
    // Both on the port now: a frame across the gateway's loop.
    can0->device->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant());
    QVERIFY(Connect(*can0));
    QVERIFY(can0->device->writeFrame(Frame(0x31, "x")));
    QTRY_COMPARE(can1->Ids(), QList<quint32>{0x31});
}

void TestFerrixPlugin::lastBitRateSetWins_data()
{
    QTest::addColumn<bool>("connectFirst");
    QTest::newRow("set again while connecting") << false;
    QTest::newRow("set twice while connected") << true;
}

// A rate set while a write is under way is written after it.
void TestFerrixPlugin::lastBitRateSetWins()
{
    QFETCH(bool, connectFirst);
    const auto device = Open(1);
    QVERIFY(device);
    device->device->setConfigurationParameter(canbus::ConfigPortKey, gateway->ConfigPort());
    if (connectFirst)
        QVERIFY(Connect(*device));
    device->device->setConfigurationParameter(QCanBusDevice::BitRateKey, 250000);
    if (!connectFirst)
        QVERIFY(device->device->connectDevice());
    device->device->setConfigurationParameter(QCanBusDevice::BitRateKey, 50000);
    QTRY_COMPARE(StoredTiming(1), qMakePair(0x09, 0x1C));
    QTRY_COMPARE(device->device->configurationParameter(QCanBusDevice::BitRateKey), QVariant(50000));
    QCOMPARE(device->device->state(), QCanBusDevice::ConnectedState);
    QCOMPARE(device->device->error(), QCanBusDevice::NoError);
}

void TestFerrixPlugin::framesKeptWhileConnectingGoOutWhenLetGo_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("disconnected") << false;
    QTest::newRow("destroyed") << true;
}

// A program that writes and quits at once, as canbusutil does, still sends:
// let go while it connects, the device waits for the timing write and sends
// what it kept.
void TestFerrixPlugin::framesKeptWhileConnectingGoOutWhenLetGo()
{
    QFETCH(bool, destroyed);
    auto can0 = Open(0);
    const auto can1 = Open(1);
    QVERIFY(can0 && can1);
    QVERIFY(Connect(*can1));
    can0->device->setConfigurationParameter(canbus::ConfigPortKey, gateway->ConfigPort());
    can0->device->setConfigurationParameter(QCanBusDevice::BitRateKey, 125000);
    QVERIFY(can0->device->connectDevice());
    QVERIFY(can0->device->writeFrame(Frame(0x3AB, "last")));
    if (destroyed) {
        can0.reset();
    } else {
        can0->device->disconnectDevice();
        QCOMPARE(can0->device->state(), QCanBusDevice::UnconnectedState);
    }
    QCOMPARE(StoredTiming(0), qMakePair(0x03, 0x1C));
    QTRY_COMPARE(can1->Ids(), QList<quint32>{0x3AB});
}

// The README's line: Qt's own tool sends a frame at a bit rate.
void TestFerrixPlugin::canbusutilSendsAtABitRate()
{
    const QString canbusutil = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/canbusutil");
    if (!QFileInfo(canbusutil).isExecutable())
        QSKIP("canbusutil (libqt6serialbus6-bin) is not installed");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("canbusutil, built without the sanitizer's runtime, cannot load a plugin built with it");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    QSKIP("canbusutil, built without the sanitizer's runtime, cannot load a plugin built with it");
#endif
#endif
    const auto can1 = Open(1);
    QVERIFY(can1 && Connect(*can1));
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(canbus::HostPortVariable), QString::number(testsupport::FreeUdpPort()));
    environment.insert(QLatin1String(canbus::ConfigPortVariable), QString::number(gateway->ConfigPort()));
    tool.setProcessEnvironment(environment);
    tool.start(canbusutil, {"-b", "250000", "ferrix", Name(0), "123#1122"});
    QVERIFY(tool.waitForFinished(10000));
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             tool.readAllStandardOutput() + tool.readAllStandardError());
    QCOMPARE(StoredTiming(0), qMakePair(0x01, 0x1C));
    QTRY_COMPARE(can1->Ids(), QList<quint32>{0x123});
    QCOMPARE(can1->frames[0].payload(), QByteArray::fromHex("1122"));
}

QTEST_GUILESS_MAIN(TestFerrixPlugin)
#include "tst_ferrix_plugin.moc"
