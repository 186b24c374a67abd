// corvane-config against a real corvane-gateway on loopback: the
// configurator's window, clicked as a user clicks it. The window binds port
// 4800 and the gateway port 3000, so this test holds both locks.
#include "CanFrame.h"
#include "ConfigDatagrams.h"
#include "GatewayProcess.h"
#include "MainForm.h"
#include "StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using gatewaytest::GatewayProcess;
using gatewaytest::HostSocket;

namespace {

struct Configurator {
    Configurator() { Edit("EditIP")->setText(QStringLiteral("127.0.0.1")); }

    QLineEdit *Edit(const char *name) { return form.findChild<QLineEdit *>(name); }
    void Click(const char *name)
    {
        QTest::mouseClick(form.findChild<QPushButton *>(name), Qt::LeftButton);
    }
    QString Panel(int panel)
    {
        return form.findChild<platform::StatusBar *>("StatusBar1")->PanelText(panel);
    }
    // Reads the gateway's settings and waits for its answer.
    bool Read()
    {
        Click("ButtonClear");
        Click("ButtonRead");
        return QTest::qWaitFor([this] { return Panel(0).startsWith(QLatin1String("FromIP:")); }, 10000);
    }
    bool Write()
    {
        Click("ButtonWrite");
        return Panel(0) == QLatin1String("Data sent");
    }

    config::TMainForm form;
};

} // namespace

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
    record.Can1.AccCode = 0x80000001;
    record.Can1.FilterMode = 1;
    record.Can1.Btr0 = 0x03;
    record.Can1.Btr1 = 0x1C;
    record.Can1.SelfTxRx = 1;
    GatewayProcess gateway(record, GatewayProcess::ConfigPort3000);
    QVERIFY(gateway.Start({"--mac", "02:1A:2B:3C:4D:5E"}));
    Configurator window;
    window.Click("ButtonConnect");
    QVERIFY(window.Read());
    QCOMPARE(window.Panel(0), QStringLiteral("FromIP:127.0.0.1:Port:3000:Bytes:50"));
    QCOMPARE(window.Panel(1), QStringLiteral("MAC Address:02-1A-2B-3C-4D-5E"));
    QCOMPARE(window.Edit("EditDevUdpPort")->text(), QString::number(gateway.DevicePort()));
    QCOMPARE(window.Edit("EditHostIP3")->text(), QStringLiteral("55"));
    QCOMPARE(window.Edit("EditAccCodeCan1")->text(), QStringLiteral("80000001"));
    QCOMPARE(window.form.findChild<QComboBox *>("ComboBoxFilterCan1")->currentText(), QStringLiteral("Dual"));
    QCOMPARE(window.Edit("EditTimer0Can1")->text(), QStringLiteral("03"));
    QCOMPARE(window.Edit("EditTimer1Can1")->text(), QStringLiteral("1C"));
    QVERIFY(window.form.findChild<QCheckBox *>("CheckBoxModeCan1")->isChecked());
    QVERIFY(!window.form.findChild<QCheckBox *>("CheckBoxModeCan0")->isChecked());
}

void TestGatewayConfig::writeThenReadAcrossARestart()
{
    GatewayProcess gateway(protocol::DefaultConfig(), GatewayProcess::ConfigPort3000);
    QVERIFY(gateway.Start());
    Configurator window;
    window.Click("ButtonConnect");
    QVERIFY(window.Read());
    window.Edit("EditAccCodeCan0")->setText(QStringLiteral("C6D78880"));
    window.Edit("EditAccMaskCan0")->setText(QStringLiteral("00000007"));
    window.Edit("EditHostUdpPort")->setText(QStringLiteral("4900"));
    QVERIFY(window.Write());
    QVERIFY(window.Read());
    QCOMPARE(window.Edit("EditAccCodeCan0")->text(), QStringLiteral("C6D78880"));
    QCOMPARE(window.Edit("EditHostUdpPort")->text(), QStringLiteral("4900"));

    QCOMPARE(gateway.Stop(), 0);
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
    GatewayProcess gateway(protocol::DefaultConfig(), GatewayProcess::ConfigPort3000);
    QVERIFY(gateway.Start());
    HostSocket host;
    Configurator window;
    window.Click("ButtonConnect");
    QVERIFY(window.Read());
    window.Edit("EditHostUdpPort")->setText(QString::number(host.Port()));
    window.Edit("EditAccCodeCan1")->setText(QStringLiteral("24606420"));
    window.Edit("EditAccMaskCan1")->setText(QStringLiteral("000F000F"));
    window.form.findChild<QComboBox *>("ComboBoxFilterCan1")->setCurrentText(QStringLiteral("Dual"));
    QVERIFY(window.Write());
    QVERIFY(window.Read());

    QByteArray frames;
    for (quint32 id : {0x124u, 0x123u, 0x322u, 0x321u}) {
        protocol::TCanFrame record{};
        const std::uint8_t data[] = {0x11, 0x22};
        protocol::EncodeFrame(record, 0, 0, id, data, 2);
        frames.append(reinterpret_cast<const char *>(record.data()), 13);
    }
    QVERIFY(host.Send(frames, gateway.DevicePort()));
    QTRY_COMPARE(host.RecordsFrom(gateway.DevicePort() + 1).size(), 2);
    QCOMPARE(host.RecordsFrom(gateway.DevicePort() + 1)[0], frames.mid(13, 13));
    QCOMPARE(host.RecordsFrom(gateway.DevicePort() + 1)[1], frames.mid(39, 13));
}

QTEST_MAIN(TestGatewayConfig)
#include "tst_gateway_config.moc"
