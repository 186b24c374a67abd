// corvane-lite against a real corvane-gateway on loopback: the compact
// tester's dialog, clicked as a user clicks it.
#include "CompactTesterDlg.h"
#include "GatewayProcess.h"
#include "Ports.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using gatewaytest::GatewayProcess;

namespace {

// The dialog connected to a free host port, aimed at a gateway that is
// started once it listens, so that nothing the gateway sends is missed.
struct Bench {
    Bench()
    {
        protocol::TGatewayConfig record = protocol::DefaultConfig();
        record.HostUdpPort = hostPort;
        gateway.record = record;
        gateway.record.DevUdpPort = gatewaytest::FreePortPair();
        dialog.show();
        Edit("IDC_DEVICE_IP")->setText(QStringLiteral("127.0.0.1"));
        Edit("IDC_DEVICE_PORT")->setText(QString::number(gateway.DevicePort()));
        Edit("IDC_HOST_PORT")->setText(QString::number(hostPort));
    }

    QLineEdit *Edit(const char *name) { return dialog.findChild<QLineEdit *>(name); }
    void Click(const char *name)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(name), Qt::LeftButton);
    }
    QStringList Lines()
    {
        const QAbstractItemModel *model = dialog.findChild<QAbstractItemView *>("IDC_PACKETS")->model();
        QStringList lines;
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString().trimmed();
        return lines;
    }
    QStringList Packets()
    {
        return Lines().filter(QStringLiteral("接受到的CAN包:"));
    }

    quint16 hostPort = testsupport::FreeUdpPort();
    GatewayProcess gateway;
    lite::CCompactTesterDlg dialog;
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
    bench.Click("IDC_CONNECT");
    QTRY_VERIFY(bench.Lines().contains(QStringLiteral("连接成功")));
    QVERIFY(bench.gateway.Start({"--generate", "0:200:i", "--generate-count", "5"}));
    QTRY_COMPARE(bench.Packets().size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(bench.Packets()[i],
                 QStringLiteral("接受到的CAN包:08 00 00 00 %1 00 00 00 00 00 00 00 %1")
                     .arg(i, 2, 10, QLatin1Char('0')));
}

void TestGatewayLite::packetSentOnCan0ComesBackFromCan1()
{
    Bench bench;
    QVERIFY(bench.gateway.Start());
    bench.Click("IDC_CONNECT");
    QTRY_VERIFY(bench.Lines().contains(QStringLiteral("连接成功")));
    bench.Edit("IDC_DATA")->setText(QStringLiteral("02 00 00 01 23 AB CD 00 00 00 00 00 00"));
    bench.dialog.findChild<QComboBox *>("IDC_CHANNEL")->setCurrentIndex(0);
    bench.Click("IDC_SEND");
    QTRY_COMPARE(bench.Packets().size(), 1);
    QCOMPARE(bench.Packets()[0], QStringLiteral("接受到的CAN包:02 00 00 01 23 ab cd 00 00 00 00 00 00"));
}

QTEST_MAIN(TestGatewayLite)
#include "tst_gateway_lite.moc"
