// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-config against a real corvane-gateway on loopback: the
// configurator's window, clicked as a user clicks it.
#include "ConfiguratorWindow.h"
#include "GatewayProcess.h"
#include "UdpPeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using gatewaytest::GatewayProcess;
using testsupport::ConfiguratorWindow;

// Checks that the configurator's window and a running gateway agree on the configuration record.
// Each test starts its own gateway, points a window at its configuration port, connects and reads
// before it looks at or edits a field. Edits reach the gateway with ButtonWrite and are read back,
// then checked across a restart or by the CAN frames that get through.
class TestGatewayConfig : public QObject {
    Q_OBJECT
private slots:
    void readShowsTheGatewaysRecord();
    void writeThenReadAcrossARestart();
    void writtenFiltersTakeEffect();
};

void TestGatewayConfig::readShowsTheGatewaysRecord()
{
    protocol::TGatewayConfig record = protocol::DefaultConfig();
    // Read in the wrong byte order this would show as 01000080, so the text compared below also
    // settles the order.
    record.Can1.AccCode = 0x80000001;
    record.Can1.FilterMode = 1;
    record.Can1.Btr0 = 0x03;
    record.Can1.Btr1 = 0x1C;
    record.Can1.SelfTxRx = 1;
    GatewayProcess gateway(record);
    QVERIFY(gateway.Start({"--mac", "02:1A:2B:3C:4D:5E"}));
    ConfiguratorWindow window(gateway.ConfigPort());
    window.Click("ButtonConnect");
    QVERIFY(window.Read());
    QCOMPARE(window.Panel(0), QStringLiteral("FromIP:127.0.0.1:Port:%1:Bytes:50").arg(gateway.ConfigPort()));
    QCOMPARE(window.Panel(1), QStringLiteral("MAC Address:02-1A-2B-3C-4D-5E"));
    // The gateway's constructor replaced the default device port, so the expected value comes from
    // the gateway object and not from the record above.
    QCOMPARE(window.Edit("EditDevUdpPort")->text(), QString::number(gateway.DevicePort()));
    QCOMPARE(window.Edit("EditHostIP3")->text(), QStringLiteral("55"));
    QCOMPARE(window.Edit("EditAccCodeCan1")->text(), QStringLiteral("80000001"));
    QCOMPARE(window.Combo("ComboBoxFilterCan1")->currentText(), QStringLiteral("Dual"));
    QCOMPARE(window.Edit("EditTimer0Can1")->text(), QStringLiteral("03"));
    QCOMPARE(window.Edit("EditTimer1Can1")->text(), QStringLiteral("1C"));
    QVERIFY(window.Check("CheckBoxModeCan1")->isChecked());
    // The flag was set for CAN1 alone; a window that mixed up the channels would show it here.
    QVERIFY(!window.Check("CheckBoxModeCan0")->isChecked());
}

void TestGatewayConfig::writeThenReadAcrossARestart()
{
    GatewayProcess gateway;
    QVERIFY(gateway.Start());
    ConfiguratorWindow window(gateway.ConfigPort());
    window.Click("ButtonConnect");
    QVERIFY(window.Read());
    window.Edit("EditAccCodeCan0")->setText(QStringLiteral("C6D78880"));
    window.Edit("EditAccMaskCan0")->setText(QStringLiteral("00000007"));
    window.Edit("EditHostUdpPort")->setText(QStringLiteral("4900"));
    window.Click("ButtonWrite");
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));
    QVERIFY(window.Read());
    QCOMPARE(window.Edit("EditAccCodeCan0")->text(), QStringLiteral("C6D78880"));
    QCOMPARE(window.Edit("EditHostUdpPort")->text(), QStringLiteral("4900"));

    QCOMPARE(gateway.Stop(), 0);
    // The state file exists by now, so Start does not write the default record over it, and the
    // values read next can only come from what the gateway saved. The configuration port is
    // unchanged too, so the same window still reaches it.
    QVERIFY(gateway.Start());
    QVERIFY(window.Read());
    QCOMPARE(window.Edit("EditAccCodeCan0")->text(), QStringLiteral("C6D78880"));
    QCOMPARE(window.Edit("EditAccMaskCan0")->text(), QStringLiteral("00000007"));
    QCOMPARE(window.Edit("EditHostUdpPort")->text(), QStringLiteral("4900"));
}

// CAN1 set by the window to dual filters for 0x123 and 0x321: of four frames
// sent on CAN0, those two cross.
void TestGatewayConfig::writtenFiltersTakeEffect()
{
    GatewayProcess gateway;
    QVERIFY(gateway.Start());
    testsupport::UdpPeer host;
    ConfiguratorWindow window(gateway.ConfigPort());
    window.Click("ButtonConnect");
    QVERIFY(window.Read());
    window.Edit("EditHostUdpPort")->setText(QString::number(host.Port()));
    // Each half holds a standard identifier shifted left by five: 0x123 gives 2460 and 0x321 gives
    // 6420. The mask's set bits are not compared, which here leaves out the low four bits of each
    // half and keeps every identifier bit.
    window.Edit("EditAccCodeCan1")->setText(QStringLiteral("24606420"));
    window.Edit("EditAccMaskCan1")->setText(QStringLiteral("000F000F"));
    window.Combo("ComboBoxFilterCan1")->setCurrentText(QStringLiteral("Dual"));
    window.Click("ButtonWrite");
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));
    QVERIFY(window.Read());

    QByteArray frames;
    // A frame to be dropped goes before each one that passes, so a filter that let it through
    // would put the wrong record first.
    for (quint32 id : {0x124u, 0x123u, 0x322u, 0x321u})
        frames += gatewaytest::Record(0, 0, id, QByteArray::fromHex("1122"));
    QVERIFY(host.Send(frames, gateway.DevicePort()));
    QTRY_COMPARE(host.RecordsFrom(gateway.DevicePort() + 1).size(), 2);
    // Records are 13 bytes long, so the second frame starts at 13 and the fourth at 39. CAN1's
    // traffic comes from the device port plus one.
    QCOMPARE(host.RecordsFrom(gateway.DevicePort() + 1)[0], frames.mid(13, 13));
    QCOMPARE(host.RecordsFrom(gateway.DevicePort() + 1)[1], frames.mid(39, 13));
}

QTEST_MAIN(TestGatewayConfig)
#include "tst_gateway_config.moc"
