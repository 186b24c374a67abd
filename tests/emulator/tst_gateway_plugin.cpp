// SPDX-License-Identifier: GPL-3.0-or-later
// A channel on a Qt Serial Bus device: corvane-gateway with CAN0 on Qt's
// virtual CAN bus, and this test as another node on that bus. The virtual
// bus meets at a fixed TCP port on 127.0.0.1, hence the lock.
#include "CanFrame.h"
#include "GatewayProcess.h"
#include "UdpPeer.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QLoggingCategory>
#include <QTest>
#include <memory>

using gatewaytest::GatewayProcess;
using testsupport::UdpPeer;
using gatewaytest::Record;

class TestGatewayPlugin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus.plugins.virtualcan.info=false")); }
    void init();
    void hostFramesGoOnTheBus_data();
    void hostFramesGoOnTheBus();
    void busFramesReachTheHost();
    void unknownPluginIsRefused();

private:
    std::unique_ptr<QCanBusDevice> node;
    std::unique_ptr<UdpPeer> host;
    std::unique_ptr<GatewayProcess> gateway;
    QList<QCanBusFrame> seen;
};

void TestGatewayPlugin::init()
{
    seen.clear();
    gateway.reset();
    node.reset(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), QStringLiteral("can0")));
    QVERIFY(node);
    QVERIFY(node->connectDevice());
    QTRY_COMPARE(node->state(), QCanBusDevice::ConnectedState);
    connect(node.get(), &QCanBusDevice::framesReceived, this, [this] {
        while (node->framesAvailable())
            seen << node->readFrame();
    });
    host = std::make_unique<UdpPeer>();
    gateway = std::make_unique<GatewayProcess>(gatewaytest::RecordSendingTo(host->Port()));
    QVERIFY(gateway->Start({"--can0", "virtualcan:can0", "--can1", "none"}));
    // The bus carries frames to a node only once it has taken the node's
    // channel, which may be after the gateway says it listens: a frame the
    // gateway puts on the bus shows that it has.
    QVERIFY(host->Send(Record(0, 0, 0x7FF, "marker"), gateway->DevicePort()));
    QTRY_COMPARE(seen.size(), 1);
    seen.clear();
}

void TestGatewayPlugin::hostFramesGoOnTheBus_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("std data") << Record(0, 0, 0x123, QByteArray::fromHex("1122")) << 0x123u << false << false << QByteArray::fromHex("1122");
    QTest::newRow("ext data 8") << Record(1, 0, 0x18DAF110, QByteArray::fromHex("0102030405060708")) << 0x18DAF110u << true << false << QByteArray::fromHex("0102030405060708");
    QTest::newRow("std remote, length 3") << Record(0, 1, 0x7FF, QByteArray::fromHex("AABBCC")) << 0x7FFu << false << true << QByteArray(3, '\0');
}

void TestGatewayPlugin::hostFramesGoOnTheBus()
{
    QFETCH(QByteArray, record);
    QFETCH(quint32, id);
    QFETCH(bool, extended);
    QFETCH(bool, remote);
    QFETCH(QByteArray, payload);
    QVERIFY(host->Send(record, gateway->DevicePort()));
    QTRY_COMPARE(seen.size(), 1);
    QCOMPARE(seen[0].frameId(), id);
    QCOMPARE(seen[0].hasExtendedFrameFormat(), extended);
    QCOMPARE(seen[0].frameType() == QCanBusFrame::RemoteRequestFrame, remote);
    QCOMPARE(seen[0].payload().size(), payload.size());
    if (!remote)
        QCOMPARE(seen[0].payload(), payload);
}

void TestGatewayPlugin::busFramesReachTheHost()
{
    QCanBusFrame frame(0x18DAF110, QByteArray::fromHex("CAFE"));
    frame.setExtendedFrameFormat(true);
    QVERIFY(node->writeFrame(frame));
    QTRY_COMPARE(host->RecordsFrom(gateway->DevicePort()).size(), 1);
    QCOMPARE(host->RecordsFrom(gateway->DevicePort())[0], Record(1, 0, 0x18DAF110, QByteArray::fromHex("CAFE")));
}

void TestGatewayPlugin::unknownPluginIsRefused()
{
    GatewayProcess other;
    QVERIFY(!other.Start({"--can0", "nosuchplugin:can0", "--can1", "none"}));
    QCOMPARE(other.Process().exitCode(), 1);
    QVERIFY2(other.ErrorOutput().contains("CAN0 on nosuchplugin:can0"), qPrintable(other.ErrorOutput()));
}

QTEST_GUILESS_MAIN(TestGatewayPlugin)
#include "tst_gateway_plugin.moc"
