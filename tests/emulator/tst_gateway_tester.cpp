// corvane against a real corvane-gateway on loopback: the tester's window,
// clicked as a user clicks it.
#include "GatewayProcess.h"
#include "MainForm.h"
#include "Ports.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using gatewaytest::GatewayProcess;

namespace {

// The tester aimed at a gateway on 127.0.0.1, with a free host port that the
// gateway's record names.
struct Bench {
    explicit Bench(GatewayProcess::ConfigPortChoice configPort = GatewayProcess::FreeConfigPort)
        : gateway(Record(), configPort)
    {
        Edit("EditDevIP")->setText(QStringLiteral("127.0.0.1"));
        Edit("EditHostUdpPort")->setText(QString::number(hostPort));
        Edit("EditDevUdpPort")->setText(QString::number(gateway.DevicePort()));
        Edit("EditInterval")->setText(QStringLiteral("0"));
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
    QAbstractItemModel *Table(int channel)
    {
        return form.findChild<QTableView *>(channel ? "ListViewCan1" : "ListViewCan0")->model();
    }
    QStringList Row(int channel, int row)
    {
        QStringList cells;
        for (int column = 0; column < Table(channel)->columnCount(); ++column)
            cells << Table(channel)->index(row, column).data().toString().trimmed();
        return cells;
    }
    // Sends one frame with this identifier on the channel and waits until the
    // send run is over.
    bool Send(int channel, const QString &id)
    {
        form.findChild<QComboBox *>("ComboBoxCanChannel")->setCurrentIndex(channel);
        Edit("EditFrameID")->setText(id);
        Click("ButtonSend");
        return QTest::qWaitFor([this] { return !form.Sending(); }, 10000);
    }

    quint16 hostPort = testsupport::FreeUdpPort();
    GatewayProcess gateway;
    tester::TMainForm form;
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
    bench.Click("ButtonConnect");
    QVERIFY(bench.form.Connected());
    QVERIFY(bench.Send(channel, QStringLiteral("123")));
    QTRY_COMPARE(bench.Table(1 - channel)->rowCount(), 1);
    QCOMPARE(bench.Row(1 - channel, 0),
             QStringList({"1", "接受", "0x00000123", "标准帧", "数据帧", "8", "01 02 03 04 05 06 07 08"}));
    QCOMPARE(bench.Table(channel)->rowCount(), 1);
    QCOMPARE(bench.Row(channel, 0)[1], QStringLiteral("发送"));
}

void TestGatewayTester::selfTxRxBringsTheFrameBack()
{
    Bench bench;
    bench.gateway.record.Can0.SelfTxRx = 1;
    QVERIFY(bench.gateway.Start());
    bench.Click("ButtonConnect");
    QVERIFY(bench.Send(0, QStringLiteral("7FF")));
    QTRY_COMPARE(bench.Table(0)->rowCount(), 2);
    QCOMPARE(bench.Row(0, 0)[1], QStringLiteral("发送"));
    QCOMPARE(bench.Row(0, 1)[1], QStringLiteral("接受"));
    QCOMPARE(bench.Row(0, 1)[2], QStringLiteral("0x000007FF"));
    QTRY_COMPARE(bench.Table(1)->rowCount(), 1);
}

// The configurator (its window, in a process of its own) sets CAN1's filter
// to standard 0x123; the tester's frames then cross only when they match.
void TestGatewayTester::filtersWrittenByTheConfiguratorTakeEffect()
{
    Bench bench(GatewayProcess::ConfigPort3000);
    QVERIFY(bench.gateway.Start());
    QProcess configurator;
    configurator.start(QStringLiteral(CONFIGURATOR_WRITE),
                       {QStringLiteral("EditHostUdpPort=%1").arg(bench.hostPort),
                        QStringLiteral("EditDevUdpPort=%1").arg(bench.gateway.DevicePort()),
                        QStringLiteral("EditAccCodeCan1=24600000"), QStringLiteral("EditAccMaskCan1=001FFFFF")});
    QVERIFY(configurator.waitForFinished(30000));
    QCOMPARE(configurator.exitCode(), 0);
    bench.Click("ButtonConnect");
    QVERIFY(bench.Send(0, QStringLiteral("7FF")));
    QVERIFY(bench.Send(0, QStringLiteral("123")));
    QVERIFY(bench.Send(0, QStringLiteral("124")));
    QVERIFY(bench.Send(0, QStringLiteral("123")));
    QTRY_COMPARE(bench.Table(1)->rowCount(), 2);
    QCOMPARE(bench.Row(1, 0)[2], QStringLiteral("0x00000123"));
    QCOMPARE(bench.Row(1, 1)[2], QStringLiteral("0x00000123"));
    QCOMPARE(bench.Table(0)->rowCount(), 4);
}

QTEST_MAIN(TestGatewayTester)
#include "tst_gateway_tester.moc"
