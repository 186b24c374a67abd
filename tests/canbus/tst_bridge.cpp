// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-bridge between both channels of a real corvane-gateway (its loop
// wires CAN0 to CAN1) and Qt's virtual CAN bus, with this test as the other
// node on that bus. The virtual bus meets at a fixed TCP port on 127.0.0.1,
// hence the lock; this process opens it first and so hosts it.
#include "CanFrame.h"
#include "FerrixKeys.h"
#include "GatewayProcess.h"
#include "Ports.h"

#include <QCanBus>
#include <QtEndian>
#include <QLoggingCategory>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>
#include <csignal>
#include <memory>

using gatewaytest::GatewayProcess;

namespace {

QString BridgeProgram() { return QStringLiteral(CORVANE_BRIDGE); }

QCanBusFrame Frame(quint32 id, const QByteArray &payload, bool extended = false)
{
    QCanBusFrame frame(id, payload);
    frame.setExtendedFrameFormat(extended);
    return frame;
}

// A corvane-bridge process and what it wrote to standard error so far.
struct BridgeProcess {
    QProcess process;
    QByteArray errors;

    ~BridgeProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QString Errors()
    {
        errors += process.readAllStandardError();
        return QString::fromLocal8Bit(errors);
    }
    bool Signal(int signal) { return ::kill(pid_t(process.processId()), signal) == 0; }
};

// One end of Qt's virtual bus and what it has received.
struct VirtualNode {
    std::unique_ptr<QCanBusDevice> device;
    QList<QCanBusFrame> frames;
};

} // namespace

class TestBridge : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void framesCrossBothWays_data();
    void framesCrossBothWays();
    void aBurstCrossesInOrder();
    void countsOnReportAndOnStop_data();
    void countsOnReportAndOnStop();
    void hostPortHeldByTheBridge();
    void gatewaysOfOneHostPortInOneRun();
    void commandLine_data();
    void commandLine();

private:
    // The virtual bus's two nodes, the gateway and the bridge between them.
    bool StartRig();
    bool StartNodes();
    // A bridge of these pairs at the test's host port, once it bridges them
    // all.
    bool StartBridge(BridgeProcess &bridge, const QStringList &pairs);

    quint16 hostPort = 0;
    std::unique_ptr<GatewayProcess> gateway;
    VirtualNode nodes[2];
    std::unique_ptr<BridgeProcess> bridge;
};

void TestBridge::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus.plugins.virtualcan.info=false"));
}

bool TestBridge::StartRig()
{
    if (!StartNodes())
        return false;
    hostPort = testsupport::FreeUdpPort();
    gateway = std::make_unique<GatewayProcess>(gatewaytest::RecordSendingTo(hostPort));
    bridge = std::make_unique<BridgeProcess>();
    const QString prefix = QStringLiteral("127.0.0.1:%1/").arg(gateway->DevicePort());
    return gateway->Start()
        && StartBridge(*bridge, {prefix + "can0", "virtualcan:can0", prefix + "can1", "virtualcan:can1"});
}

bool TestBridge::StartNodes()
{
    for (int channel = 0; channel < 2; ++channel) {
        VirtualNode &node = nodes[channel];
        node.frames.clear();
        node.device.reset(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"),
                                                            QStringLiteral("can%1").arg(channel)));
        if (!node.device)
            return false;
        node.device->setConfigurationParameter(QCanBusDevice::CanFdKey, true);
        if (!node.device->connectDevice()
            || !QTest::qWaitFor([&node] { return node.device->state() == QCanBusDevice::ConnectedState; }))
            return false;
        connect(node.device.get(), &QCanBusDevice::framesReceived, this,
                [&node] { node.frames += node.device->readAllFrames(); });
    }
    return true;
}

void TestBridge::cleanup()
{
    bridge.reset();
    gateway.reset();
    for (VirtualNode &node : nodes)
        node.device.reset();
}

bool TestBridge::StartBridge(BridgeProcess &bridge, const QStringList &pairs)
{
    QProcess &process = bridge.process;
    process.start(BridgeProgram(), pairs + QStringList{"--host-port", QString::number(hostPort)});
    return QTest::qWaitFor([&] { return bridge.Errors().count(QLatin1String("bridging")) == pairs.size() / 2
                                       || process.state() == QProcess::NotRunning; }, 10000)
        && process.state() == QProcess::Running;
}

void TestBridge::framesCrossBothWays_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QCanBusFrame>("frame");
    QCanBusFrame remote(0x7DF, QByteArray(2, '\0'));
    remote.setFrameType(QCanBusFrame::RemoteRequestFrame);
    QTest::newRow("can0 to can1, standard") << 0 << Frame(0x123, QByteArray::fromHex("DEADBEEF"));
    QTest::newRow("can0 to can1, extended, 8 bytes") << 0 << Frame(0x18DAF110, QByteArray::fromHex("0102030405060708"), true);
    QTest::newRow("can1 to can0, remote") << 1 << remote;
}

// Written on the virtual bus's can0, through the bridge onto the gateway's
// CAN0, across its loop to CAN1, through the bridge onto can1; or back.
void TestBridge::framesCrossBothWays()
{
    QFETCH(int, from);
    QFETCH(QCanBusFrame, frame);
    QVERIFY(StartRig());
    QVERIFY(nodes[from].device->writeFrame(frame));
    QTRY_COMPARE(nodes[1 - from].frames.size(), 1);
    const QCanBusFrame got = nodes[1 - from].frames[0];
    QCOMPARE(got.frameId(), frame.frameId());
    QCOMPARE(got.hasExtendedFrameFormat(), frame.hasExtendedFrameFormat());
    QCOMPARE(got.frameType(), frame.frameType());
    QCOMPARE(got.payload().size(), frame.payload().size());
    if (frame.frameType() == QCanBusFrame::DataFrame)
        QCOMPARE(got.payload(), frame.payload());
    // Nothing came back to the writer: a frame looped back would be due
    // before one written the other way after it arrived.
    QVERIFY(nodes[1 - from].device->writeFrame(Frame(0x7EE, "marker")));
    QTRY_COMPARE(nodes[from].frames.size(), 1);
    QCOMPARE(nodes[from].frames[0].frameId(), 0x7EEu);
    QCOMPARE(nodes[from].frames[0].payload(), QByteArray("marker"));
}

// Frames cross between the bridge's threads on the way out and again on the
// way back: bursts written at once arrive whole and in order. A burst stays
// within what the gateway's transmit queue takes.
void TestBridge::aBurstCrossesInOrder()
{
    constexpr int Bursts = 10;
    constexpr int Burst = 200;
    QVERIFY(StartRig());
    for (int i = 0; i < Bursts * Burst; ++i) {
        QByteArray payload(4, '\0');
        qToBigEndian(quint32(i), payload.data());
        QVERIFY(nodes[0].device->writeFrame(Frame(quint32(i) & 0x7FF, payload)));
        if (i % Burst == Burst - 1)
            QTRY_COMPARE(nodes[1].frames.size(), i + 1);
    }
    for (int i = 0; i < Bursts * Burst; ++i)
        QCOMPARE(qFromBigEndian<quint32>(nodes[1].frames[i].payload().constData()), quint32(i));
}

void TestBridge::countsOnReportAndOnStop_data()
{
    QTest::addColumn<int>("stop");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Three frames from can0 cross to can1, and a flexible-data-rate frame,
// which the gateway cannot carry, is dropped: the counts say so when asked
// and again at the stop.
void TestBridge::countsOnReportAndOnStop()
{
    QFETCH(int, stop);
    QVERIFY(StartRig());
    QCanBusFrame fd(0x456, QByteArray(12, '\x5A'));
    fd.setFlexibleDataRateFormat(true);
    QVERIFY(nodes[0].device->writeFrame(fd));
    for (quint32 id = 1; id <= 3; ++id)
        QVERIFY(nodes[0].device->writeFrame(Frame(id, "c")));
    QTRY_COMPARE(nodes[1].frames.size(), 3);
    const QString prefix = QStringLiteral("127.0.0.1:%1/").arg(gateway->DevicePort());
    const QString can0 = prefix + "can0 <-> virtualcan:can0: gateway to device 0 forwarded, 0 dropped; "
                                  "device to gateway 3 forwarded, 1 dropped";
    const QString can1 = prefix + "can1 <-> virtualcan:can1: gateway to device 3 forwarded, 0 dropped; "
                                  "device to gateway 0 forwarded, 0 dropped";

    const qsizetype before = bridge->Errors().size();
    QVERIFY(bridge->Signal(SIGUSR1));
    QTRY_VERIFY(bridge->Errors().indexOf(can1, before) >= 0);
    QVERIFY2(bridge->Errors().indexOf(can0, before) >= 0, qPrintable(bridge->Errors()));

    QVERIFY(bridge->Signal(stop));
    QVERIFY(bridge->process.waitForFinished(10000));
    QCOMPARE(bridge->process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bridge->process.exitCode(), 0);
    QVERIFY2(bridge->Errors().contains("stopped; " + can0), qPrintable(bridge->Errors()));
    QVERIFY2(bridge->Errors().contains("stopped; " + can1), qPrintable(bridge->Errors()));
}

// The host port is the bridge's: a device of this process and a second
// bridge are both refused with the port named.
void TestBridge::hostPortHeldByTheBridge()
{
    QVERIFY(StartRig());
    const QString port = QString::number(hostPort);
    std::unique_ptr<QCanBusDevice> device(QCanBus::instance()->createDevice(
        QStringLiteral("ferrix"), QStringLiteral("127.0.0.1:%1/can0").arg(gateway->DevicePort())));
    QVERIFY(device);
    device->setConfigurationParameter(canbus::HostPortKey, hostPort);
    QVERIFY(!device->connectDevice());
    QCOMPARE(device->error(), QCanBusDevice::ConnectionError);
    QVERIFY2(device->errorString().contains(port), qPrintable(device->errorString()));

    BridgeProcess second;
    const QString prefix = QStringLiteral("127.0.0.1:%1/").arg(gateway->DevicePort());
    QVERIFY(!StartBridge(second, {prefix + "can0", "virtualcan:can0"}));
    QCOMPARE(second.process.exitCode(), 1);
    QVERIFY2(second.Errors().contains(port), qPrintable(second.Errors()));
}

// Two gateways at one device port on two addresses, both sending to the
// bridge's one host port; the bridge takes CAN1 of each to a node of its own.
// The test puts numbered frames onto each gateway's CAN0, whose loop brings
// them to its CAN1: each node gets exactly its gateway's, in order. What a
// node writes goes out on its own gateway's CAN1, as the gateways' traces
// show.
void TestBridge::gatewaysOfOneHostPortInOneRun()
{
    QVERIFY(StartNodes());
    hostPort = testsupport::FreeUdpPort();
    protocol::TGatewayConfig record = gatewaytest::RecordSendingTo(hostPort);
    record.DevUdpPort = testsupport::FreePortPair();
    const QString addresses[] = {"127.0.0.2", "127.0.0.3"};
    std::unique_ptr<GatewayProcess> gateways[2];
    QStringList pairs;
    for (int g = 0; g < 2; ++g) {
        gateways[g] = std::make_unique<GatewayProcess>(record);
        QVERIFY(gateways[g]->Start({"--listen", addresses[g], "-v"}));
        pairs << QStringLiteral("%1:%2/can1").arg(addresses[g]).arg(record.DevUdpPort)
              << QStringLiteral("virtualcan:can%1").arg(g);
    }
    bridge = std::make_unique<BridgeProcess>();
    QVERIFY(StartBridge(*bridge, pairs));

    constexpr int Rounds = 5;
    constexpr int PerRound = 20;
    const auto record13 = [](int g, int number) {
        QByteArray data(4, '\0');
        qToBigEndian(quint32(number), data.data());
        return gatewaytest::Record(0, 0, quint32(0x100 + g), data);
    };
    QUdpSocket host;
    QVERIFY(host.bind(QHostAddress::LocalHost, 0));
    for (int round = 0; round < Rounds; ++round) {
        for (int number = round * PerRound; number < (round + 1) * PerRound; ++number)
            for (int g = 0; g < 2; ++g)
                QCOMPARE(host.writeDatagram(record13(g, number), QHostAddress(addresses[g]), record.DevUdpPort),
                         qint64(protocol::FrameSize));
        for (const VirtualNode &node : nodes)
            QTRY_COMPARE(node.frames.size(), (round + 1) * PerRound);
    }
    for (int g = 0; g < 2; ++g) {
        for (int number = 0; number < Rounds * PerRound; ++number) {
            const QCanBusFrame &got = nodes[g].frames[number];
            QCOMPARE(got.frameId(), quint32(0x100 + g));
            QCOMPARE(qFromBigEndian<quint32>(got.payload().constData()), quint32(number));
        }
    }

    QVERIFY(nodes[0].device->writeFrame(Frame(0x7A0, "A")));
    QVERIFY(nodes[1].device->writeFrame(Frame(0x7B0, "B")));
    QTRY_VERIFY(gateways[0]->ErrorOutput().contains("can1 7A0#41 TX"));
    QTRY_VERIFY(gateways[1]->ErrorOutput().contains("can1 7B0#42 TX"));
    QVERIFY(!gateways[0]->ErrorOutput().contains("7B0#"));
    QVERIFY(!gateways[1]->ErrorOutput().contains("7A0#"));
}

void TestBridge::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas"); // empty: nothing at all
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: corvane-bridge" << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "corvane-bridge 1.0" << "";
    QTest::newRow("nothing to bridge") << QStringList{} << 2 << "" << "give pairs GATEWAY_CHANNEL PLUGIN:INTERFACE";
    QTest::newRow("device missing") << QStringList{"127.0.0.1/can0"} << 2 << ""
                                    << "give pairs GATEWAY_CHANNEL PLUGIN:INTERFACE";
    QTest::newRow("bad gateway channel") << QStringList{"127.0.0.1/can5", "virtualcan:can0"} << 2 << ""
                                         << "'127.0.0.1/can5' names no gateway channel";
    QTest::newRow("one channel twice")
        << QStringList{"127.0.0.1/can1", "virtualcan:can0", "127.0.0.1:4000/can1", "virtualcan:can1"} << 2 << ""
        << "'127.0.0.1/can1' and '127.0.0.1:4000/can1' both name the gateway channel 127.0.0.1:4000/can1";
    QTest::newRow("one channel twice among others")
        << QStringList{"127.0.0.2/can0", "virtualcan:can0", "127.0.0.3/can0", "virtualcan:can1", "127.0.0.2/can1",
                       "virtualcan:can1", "127.0.0.3:4000/can0", "virtualcan:can0"}
        << 2 << "" << "'127.0.0.3/can0' and '127.0.0.3:4000/can0' both name the gateway channel 127.0.0.3:4000/can0";
    QTest::newRow("bad device") << QStringList{"127.0.0.1/can0", "vcan0"} << 2 << ""
                                << "'vcan0' names no Qt Serial Bus device";
    QTest::newRow("bad bit rate") << QStringList{"127.0.0.1/can0", "virtualcan:can0", "--bitrate", "123457"}
                                  << 2 << "" << "--bitrate takes a bit rate";
    QTest::newRow("bad host port") << QStringList{"127.0.0.1/can0", "virtualcan:can0", "-P", "0"} << 2 << ""
                                   << "--host-port takes a port";
    QTest::newRow("unknown plugin")
        << QStringList{"127.0.0.1/can0", "nosuchplugin:can0", "-P", QString::number(testsupport::FreeUdpPort())}
        << 1 << "" << "nosuchplugin";
}

void TestBridge::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    QProcess process;
    process.start(BridgeProgram(), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(stdoutHas.isEmpty() ? output.isEmpty() : output.contains(stdoutHas), qPrintable(output));
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(stderrHas.isEmpty() ? errors.isEmpty() : errors.contains(stderrHas), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestBridge)
#include "tst_bridge.moc"
