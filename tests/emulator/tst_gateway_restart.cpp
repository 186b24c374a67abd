// SPDX-License-Identifier: GPL-3.0-or-later
// corvane running against a corvane-gateway process that is stopped and
// started again under it, over and over, while a sending run goes on.
#include "Boxes.h"
#include "GatewayProcess.h"
#include "TesterWindow.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using gatewaytest::GatewayProcess;
using testsupport::TesterWindow;

namespace {

// Rows of a channel's table that show this identifier.
int RowsWithId(TesterWindow &tester, int channel, const QString &id)
{
    int rows = 0;
    for (int row = 0; row < tester.RowCount(channel); ++row)
        rows += tester.Row(channel, row)[2] == id ? 1 : 0;
    return rows;
}

} // namespace

class TestGatewayRestart : public QObject {
    Q_OBJECT
private slots:
    void restartUnderARunningTester();
};

void TestGatewayRestart::restartUnderARunningTester()
{
    testsupport::BoxRecorder boxes;
    const quint16 hostPort = testsupport::FreeUdpPort();
    GatewayProcess gateway(gatewaytest::RecordSendingTo(hostPort));
    TesterWindow tester(gateway.DevicePort(), hostPort);
    const int descriptors = testsupport::OpenDescriptorCount();
    QVERIFY(gateway.Start());
    tester.Click("ButtonConnect");
    QVERIFY(tester.form.Connected());
    // CAN0 is wired to CAN1: what the run sends comes back on CAN1.
    tester.Edit("EditSendTotalFrame")->setText("-1");
    tester.Edit("EditInterval")->setText("2");
    tester.Click("ButtonSend");
    QVERIFY(tester.form.Sending());

    constexpr int Restarts = 30;
    for (int restart = 0; restart < Restarts; ++restart) {
        const quint32 received = tester.Count(3);
        QTRY_VERIFY(tester.Count(3) > received);
        QCOMPARE(gateway.Stop(), 0);
        QVERIFY(gateway.Start());
    }
    const quint32 received = tester.Count(3);
    QTRY_VERIFY(tester.Count(3) > received);
    tester.Click("ButtonSend");
    QVERIFY(!tester.form.Sending());
    QVERIFY(tester.form.Connected());
    QVERIFY(boxes.boxes.isEmpty());

    // After all that, a run's frames all come back. Frames of the first run
    // may still be on their way, so the run's own are told by identifier.
    tester.Click("ButtonClear");
    tester.Edit("EditFrameID")->setText("5A5");
    tester.Edit("EditSendTotalFrame")->setText("100");
    tester.Edit("EditInterval")->setText("1");
    tester.Click("ButtonSend");
    QTRY_VERIFY_WITH_TIMEOUT(!tester.form.Sending(), 20000);
    QCOMPARE(tester.Count(0), 100u);
    QTRY_COMPARE(RowsWithId(tester, 1, QStringLiteral("0x000005A5 ")), 100);
    QCOMPARE(tester.Count(1), 0u);

    QCOMPARE(gateway.Stop(), 0);
    tester.Click("ButtonConnect");
    QVERIFY(!tester.form.Connected());
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);
    QVERIFY(boxes.boxes.isEmpty());
    qInfo("%d gateway restarts under a sending run; descriptors %d before and after", Restarts,
          descriptors);
}

QTEST_MAIN(TestGatewayRestart)
#include "tst_gateway_restart.moc"
