// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-lite against a real corvane-gateway on loopback: the compact
// tester's dialog, clicked as a user clicks it.
#include "GatewayProcess.h"
#include "LiteDialog.h"

#include <QTest>

using gatewaytest::GatewayProcess;
using testsupport::LiteDialog;

namespace {

// The dialog aimed at a gateway whose record names the dialog's free host
// port; the gateway starts when the test says, so that it can start once
// the dialog listens and nothing it sends is missed.
struct Bench {
    Bench() : lite(gateway.DevicePort(), hostPort) {}

    QStringList Packets() { return lite.Lines().filter(QStringLiteral("接受到的CAN包:")); }

    const quint16 hostPort = testsupport::FreeUdpPort();
    GatewayProcess gateway{gatewaytest::RecordSendingTo(hostPort)};
    LiteDialog lite;
};

} // namespace

class TestGatewayLite : public QObject {
    Q_OBJECT
private slots:
    void listsWhatTheGeneratorSends();
    void packetSentOnCan0ComesBackFromCan1();
};

void TestGatewayLite::listsWhatTheGeneratorSends()
{
    Bench bench;
    bench.lite.Click("IDC_CONNECT");
    QTRY_VERIFY(bench.lite.Lines().contains(QStringLiteral("连接成功")));
    QVERIFY(bench.gateway.Start({"--generate", "0:200:i", "--generate-count", "5"}));
    QTRY_COMPARE(bench.Packets().size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(bench.Packets()[i],
                 QStringLiteral("接受到的CAN包:08 00 00 00 %1 00 00 00 00 00 00 00 %1 ")
                     .arg(i, 2, 10, QLatin1Char('0')));
}

void TestGatewayLite::packetSentOnCan0ComesBackFromCan1()
{
    Bench bench;
    QVERIFY(bench.gateway.Start());
    bench.lite.Click("IDC_CONNECT");
    QTRY_VERIFY(bench.lite.Lines().contains(QStringLiteral("连接成功")));
    bench.lite.Send(QStringLiteral("02 00 00 01 23 AB CD 00 00 00 00 00 00"), 0);
    QTRY_COMPARE(bench.Packets().size(), 1);
    QCOMPARE(bench.Packets()[0], QStringLiteral("接受到的CAN包:02 00 00 01 23 ab cd 00 00 00 00 00 00 "));
}

QTEST_MAIN(TestGatewayLite)
#include "tst_gateway_lite.moc"
