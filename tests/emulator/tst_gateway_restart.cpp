// corvane running against a corvane-gateway process that is stopped and
// started again under it, over and over, while a sending run goes on.
#include "Boxes.h"
#include "GatewayProcess.h"
#include "MainForm.h"
#include "Ports.h"
#include "StatusBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using gatewaytest::GatewayProcess;

namespace {

// The tester aimed at a gateway on 127.0.0.1 whose record names the
// tester's free host port.
struct Bench {
    Bench() : gateway(Record())
    {
        Edit("EditDevIP")->setText(QStringLiteral("127.0.0.1"));
        Edit("EditHostUdpPort")->setText(QString::number(hostPort));
        Edit("EditDevUdpPort")->setText(QString::number(gateway.DevicePort()));
    }

    protocol::TGatewayConfig Record() const
    {
        protocol::TGatewayConfig record = protocol::DefaultConfig();
        record.HostUdpPort = hostPort;
        return record;
    }

    QLineEdit *Edit(const char *name) { return form.findChild<QLineEdit *>(name); }
    void Click(const char *name)
    {
        QTest::mouseClick(form.findChild<QPushButton *>(name), Qt::LeftButton);
    }
    // A status panel's count: 0 CAN0 sent, 1 CAN0 received, 2 CAN1 sent,
    // 3 CAN1 received.
    quint32 Count(int panel)
    {
        return form.findChild<platform::StatusBar *>("StatusBarStaticCan")
            ->PanelText(panel)
            .section(QStringLiteral("："), 1)
            .toUInt();
    }

    // Rows of a channel's table that show this identifier.
    int RowsWithId(int channel, const QString &id)
    {
        const QAbstractItemModel *table =
            form.findChild<QTableView *>(channel ? "ListViewCan1" : "ListViewCan0")->model();
        int rows = 0;
        for (int row = 0; row < table->rowCount(); ++row)
            rows += table->index(row, 2).data().toString() == id ? 1 : 0;
        return rows;
    }

    quint16 hostPort = testsupport::FreeUdpPort();
    GatewayProcess gateway;
    tester::TMainForm form;
};

} // namespace

class TestGatewayRestart : public QObject {
    Q_OBJECT
private slots:
    void restartUnderARunningTester();
};

void TestGatewayRestart::restartUnderARunningTester()
{
    testsupport::BoxRecorder boxes;
    Bench bench;
    const int descriptors = testsupport::OpenDescriptorCount();
    QVERIFY(bench.gateway.Start());
    bench.Click("ButtonConnect");
    QVERIFY(bench.form.Connected());
    // CAN0 is wired to CAN1: what the run sends comes back on CAN1.
    bench.Edit("EditSendTotalFrame")->setText("-1");
    bench.Edit("EditInterval")->setText("2");
    bench.Click("ButtonSend");
    QVERIFY(bench.form.Sending());

    constexpr int Restarts = 30;
    for (int restart = 0; restart < Restarts; ++restart) {
        const quint32 received = bench.Count(3);
        QTRY_VERIFY(bench.Count(3) > received);
        QCOMPARE(bench.gateway.Stop(), 0);
        QVERIFY(bench.gateway.Start());
    }
    const quint32 received = bench.Count(3);
    QTRY_VERIFY(bench.Count(3) > received);
    bench.Click("ButtonSend");
    QVERIFY(!bench.form.Sending());
    QVERIFY(bench.form.Connected());
    QVERIFY(boxes.boxes.isEmpty());

    // After all that, a run's frames all come back. Frames of the first run
    // may still be on their way, so the run's own are told by identifier.
    bench.Click("ButtonClear");
    bench.Edit("EditFrameID")->setText("5A5");
    bench.Edit("EditSendTotalFrame")->setText("100");
    bench.Edit("EditInterval")->setText("1");
    bench.Click("ButtonSend");
    QTRY_VERIFY_WITH_TIMEOUT(!bench.form.Sending(), 20000);
    QCOMPARE(bench.Count(0), 100u);
    QTRY_COMPARE(bench.RowsWithId(1, QStringLiteral("0x000005A5 ")), 100);
    QCOMPARE(bench.Count(1), 0u);

    QCOMPARE(bench.gateway.Stop(), 0);
    bench.Click("ButtonConnect");
    QVERIFY(!bench.form.Connected());
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);
    QVERIFY(boxes.boxes.isEmpty());
    qInfo("%d gateway restarts under a sending run; descriptors %d before and after", Restarts,
          descriptors);
}

QTEST_MAIN(TestGatewayRestart)
#include "tst_gateway_restart.moc"
