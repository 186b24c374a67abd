// SPDX-License-Identifier: GPL-3.0-or-later
// corvane against a real corvane-gateway on loopback: the tester's window,
// clicked as a user clicks it.
#include "GatewayProcess.h"
#include "TesterWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using gatewaytest::GatewayProcess;
using testsupport::TesterWindow;

namespace {

// The tester aimed at a gateway on 127.0.0.1 whose record names the
// tester's free host port.
struct Bench {
    Bench() : tester(gateway.DevicePort(), hostPort)
    {
        tester.Edit("EditInterval")->setText(QStringLiteral("0"));
    }

    // Sends one frame with this identifier on the channel and waits until the
    // send run is over.
    bool Send(int channel, const QString &id)
    {
        tester.Combo("ComboBoxCanChannel")->setCurrentIndex(channel);
        tester.Edit("EditFrameID")->setText(id);
        tester.Click("ButtonSend");
        return QTest::qWaitFor([this] { return !tester.form.Sending(); }, 10000);
    }

    const quint16 hostPort = testsupport::FreeUdpPort();
    GatewayProcess gateway{gatewaytest::RecordSendingTo(hostPort)};
    TesterWindow tester;
};

} // namespace

class TestGatewayTester : public QObject {
    Q_OBJECT
private slots:
    void sentOnOneChannelArrivesOnTheOther_data();
    void sentOnOneChannelArrivesOnTheOther();
    void selfTxRxBringsTheFrameBack();
    void filtersWrittenByTheConfiguratorTakeEffect();
};

void TestGatewayTester::sentOnOneChannelArrivesOnTheOther_data()
{
    QTest::addColumn<int>("channel");
    QTest::newRow("CAN0 to CAN1") << 0;
    QTest::newRow("CAN1 to CAN0") << 1;
}

void TestGatewayTester::sentOnOneChannelArrivesOnTheOther()
{
    QFETCH(int, channel);
    Bench bench;
    QVERIFY(bench.gateway.Start());
    bench.tester.Click("ButtonConnect");
    QVERIFY(bench.tester.form.Connected());
    QVERIFY(bench.Send(channel, QStringLiteral("123")));
    QTRY_COMPARE(bench.tester.RowCount(1 - channel), 1);
    QCOMPARE(bench.tester.Row(1 - channel, 0),
             QStringList({"1", "接受", "0x00000123 ", "标准帧 ", "数据帧 ", "8", "01 02 03 04 05 06 07 08 "}));
    QCOMPARE(bench.tester.RowCount(channel), 1);
    QCOMPARE(bench.tester.Row(channel, 0)[1], QStringLiteral("发送"));
}

void TestGatewayTester::selfTxRxBringsTheFrameBack()
{
    Bench bench;
    bench.gateway.record.Can0.SelfTxRx = 1;
    QVERIFY(bench.gateway.Start());
    bench.tester.Click("ButtonConnect");
    QVERIFY(bench.Send(0, QStringLiteral("7FF")));
    QTRY_COMPARE(bench.tester.RowCount(0), 2);
    // On loopback the echo may be listed before the sender has listed what
    // it sent: the order of the two rows is the threads', not the gateway's.
    const int echo = bench.tester.Row(0, 0)[1] == QStringLiteral("接受") ? 0 : 1;
    QCOMPARE(bench.tester.Row(0, 1 - echo)[1], QStringLiteral("发送"));
    QCOMPARE(bench.tester.Row(0, echo)[1], QStringLiteral("接受"));
    QCOMPARE(bench.tester.Row(0, echo)[2], QStringLiteral("0x000007FF "));
    QTRY_COMPARE(bench.tester.RowCount(1), 1);
}

// The configurator (its window, in a process of its own) sets CAN1's filter
// to standard 0x123; the tester's frames then cross only when they match.
void TestGatewayTester::filtersWrittenByTheConfiguratorTakeEffect()
{
    Bench bench;
    QVERIFY(bench.gateway.Start());
    QProcess configurator;
    configurator.start(QStringLiteral(CONFIGURATOR_WRITE),
                       {QString::number(bench.gateway.ConfigPort()),
                        QStringLiteral("EditHostUdpPort=%1").arg(bench.hostPort),
                        QStringLiteral("EditDevUdpPort=%1").arg(bench.gateway.DevicePort()),
                        QStringLiteral("EditAccCodeCan1=24600000"), QStringLiteral("EditAccMaskCan1=001FFFFF")});
    QVERIFY(configurator.waitForFinished(30000));
    QCOMPARE(configurator.exitCode(), 0);
    bench.tester.Click("ButtonConnect");
    QVERIFY(bench.Send(0, QStringLiteral("7FF")));
    QVERIFY(bench.Send(0, QStringLiteral("123")));
    QVERIFY(bench.Send(0, QStringLiteral("124")));
    QVERIFY(bench.Send(0, QStringLiteral("123")));
    QTRY_COMPARE(bench.tester.RowCount(1), 2);
    QCOMPARE(bench.tester.Row(1, 0)[2], QStringLiteral("0x00000123 "));
    QCOMPARE(bench.tester.Row(1, 1)[2], QStringLiteral("0x00000123 "));
    QCOMPARE(bench.tester.RowCount(0), 4);
}

QTEST_MAIN(TestGatewayTester)
#include "tst_gateway_tester.moc"
