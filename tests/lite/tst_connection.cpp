// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "Boxes.h"
#include "Connection.h"
#include "LiteDialog.h"
#include "Ports.h"
#include "UdpPeer.h"
#include "UdpSocket.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <arpa/inet.h>

using testsupport::BoxRecorder;
using testsupport::PortIsFree;
using testsupport::LiteDialog;
using testsupport::PacketLine;

namespace {

const std::uint32_t Loopback = htonl(INADDR_LOOPBACK);

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void connectWithTheDefaults();
    void connectFixesBothAddresses_data();
    void connectFixesBothAddresses();
    void disconnectAddsNoLine();
    void reconnectAtOnce();
    void bindErrorWhenTheHostPortIsHeld();
    void refusedPortKeepsThatMemberAndTheLaterOnes_data();
    void refusedPortKeepsThatMemberAndTheLaterOnes();
    void sendFailureBox();
    void closingReportsNothing();
};

// The dialog as it starts, but for a free host port in place of 4800 (the
// start value of the field and its member, which tst_lite_dialog checks):
// the device address and ports come from the start values.
void TestConnection::connectWithTheDefaults()
{
    lite::CCompactTesterDlg dialog;
    dialog.show();
    BoxRecorder boxes;
    const quint16 hostPort = testsupport::FreeUdpPort();
    dialog.findChild<QLineEdit *>("IDC_HOST_PORT")->setText(QString::number(hostPort));
    QTest::mouseClick(dialog.findChild<QPushButton *>("IDC_CONNECT"), Qt::LeftButton);
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(dialog.m_bConnected.load(), 1);
    QCOMPARE(dialog.findChild<QPushButton *>("IDC_CONNECT")->text(), QStringLiteral("断开"));
    QCOMPARE(lite::g_hostAddr, (platform::SocketAddress{0, hostPort}));
    QCOMPARE(lite::g_udpSocket->LocalPort(), hostPort);
    const std::uint32_t device = platform::InetAddr("192.168.0.101");
    QCOMPARE(lite::g_can0Addr, (platform::SocketAddress{device, 4000}));
    QCOMPARE(lite::g_can1Addr, (platform::SocketAddress{device, 4001}));
    auto *list = dialog.findChild<QAbstractItemView *>("IDC_PACKETS");
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("连接成功"));
    QCOMPARE(list->selectionModel()->selectedIndexes(), {list->model()->index(0, 0)});
}

void TestConnection::connectFixesBothAddresses_data()
{
    QTest::addColumn<QString>("devicePort");
    QTest::addColumn<int>("can0");
    QTest::addColumn<int>("can1");
    QTest::newRow("plain") << "4000" << 4000 << 4001;
    QTest::newRow("low 16 bits") << "70000" << 4464 << 4465;
    QTest::newRow("P + 1 wraps to 0") << "65535" << 65535 << 0;
    QTest::newRow("negative") << "-1" << 65535 << 0;
}

void TestConnection::connectFixesBothAddresses()
{
    QFETCH(QString, devicePort);
    QFETCH(int, can0);
    QFETCH(int, can1);
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    tester.Edit("IDC_DEVICE_PORT")->setText(devicePort);
    BoxRecorder boxes;
    tester.Click("IDC_CONNECT");
    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY(tester.Connected());
    QCOMPARE(lite::g_can0Addr, (platform::SocketAddress{Loopback, quint16(can0)}));
    QCOMPARE(lite::g_can1Addr, (platform::SocketAddress{Loopback, quint16(can1)}));
    QCOMPARE(tester.Edit("IDC_DEVICE_PORT")->text(), QString::number(tester.dialog.m_nDevicePort));
    QVERIFY(!PortIsFree(tester.hostPort));
}

void TestConnection::disconnectAddsNoLine()
{
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    BoxRecorder boxes;
    tester.Click("IDC_CONNECT");
    QVERIFY(tester.Connected());
    tester.Click("IDC_CONNECT");
    QVERIFY(!tester.Connected());
    QCOMPARE(tester.Button("IDC_CONNECT")->text(), QStringLiteral("连接"));
    QCOMPARE(tester.Lines(), QStringList{"连接成功"});
    QVERIFY(PortIsFree(tester.hostPort));
    // Whatever the ending receive thread had to say has arrived by now.
    QCoreApplication::processEvents();
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConnection::reconnectAtOnce()
{
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    BoxRecorder boxes;
    const int descriptors = testsupport::OpenDescriptorCount();
    for (int i = 0; i < 20; ++i) {
        tester.Click("IDC_CONNECT");
        QVERIFY(tester.Connected());
        tester.Click("IDC_CONNECT");
        QVERIFY(!tester.Connected());
    }
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);
    QCoreApplication::processEvents();
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(tester.LineCount(), 20);
    // The last connection receives.
    tester.Click("IDC_CONNECT");
    QVERIFY(gateway.Send(QByteArray(13, '\x5a'), tester.hostPort));
    QTRY_COMPARE(tester.LineCount(), 22);
    QCOMPARE(tester.Lines().last(), PacketLine(QByteArray(13, '\x5a')));
}

void TestConnection::bindErrorWhenTheHostPortIsHeld()
{
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    auto holder = platform::UdpSocket::Open();
    QVERIFY(holder->Bind(tester.hostPort));
    testsupport::BoxAnswerer answerer;
    const int descriptors = testsupport::OpenDescriptorCount();
    tester.Click("IDC_CONNECT");
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Error"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Bind Error"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
    QVERIFY(!tester.Connected());
    QCOMPARE(tester.Button("IDC_CONNECT")->text(), QStringLiteral("连接"));
    QVERIFY(tester.Lines().isEmpty());
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);

    holder.reset();
    tester.Click("IDC_CONNECT");
    QVERIFY(tester.Connected());
    QCOMPARE(answerer.seen.size(), 1);
}

void TestConnection::refusedPortKeepsThatMemberAndTheLaterOnes_data()
{
    // The exchange runs data text, device port, device IP, host port.
    QTest::addColumn<QString>("badField");
    QTest::addColumn<bool>("deviceIpTaken");
    QTest::newRow("device port: IP and host port kept") << "IDC_DEVICE_PORT" << false;
    QTest::newRow("host port: IP taken") << "IDC_HOST_PORT" << true;
}

void TestConnection::refusedPortKeepsThatMemberAndTheLaterOnes()
{
    QFETCH(QString, badField);
    QFETCH(bool, deviceIpTaken);
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    tester.Click("IDC_CONNECT");
    tester.Click("IDC_CONNECT");
    const int devicePort = gateway.Port();

    const quint16 otherHostPort = testsupport::FreeUdpPort();
    tester.Edit("IDC_DATA")->setText("AA BB");
    tester.Edit("IDC_DEVICE_PORT")->setText("4001");
    tester.Edit("IDC_DEVICE_IP")->setText("127.0.0.2");
    tester.Edit("IDC_HOST_PORT")->setText(QString::number(otherHostPort));
    tester.Edit(badField.toLatin1())->setText("4OOO");
    testsupport::BoxAnswerer answerer;
    tester.Click("IDC_CONNECT");

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, platform::ApplicationTitle());
    QCOMPARE(answerer.seen[0].text, QStringLiteral("请输入一个整数。"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::Warning));
    // The connect goes on with the values the members kept.
    QVERIFY(tester.Connected());
    QCOMPARE(tester.dialog.m_strData, QStringLiteral("AA BB"));
    const bool devicePortTaken = badField != "IDC_DEVICE_PORT";
    QCOMPARE(tester.dialog.m_nDevicePort, devicePortTaken ? 4001 : devicePort);
    QCOMPARE(lite::g_can0Addr.ip,
             platform::InetAddr(deviceIpTaken ? "127.0.0.2" : "127.0.0.1"));
    QCOMPARE(lite::g_hostAddr.port, tester.hostPort);
    // The fields show the members again.
    QCOMPARE(tester.Edit("IDC_HOST_PORT")->text(), QString::number(tester.hostPort));
    QCOMPARE(tester.Edit("IDC_DEVICE_PORT")->text(), QString::number(tester.dialog.m_nDevicePort));
}

void TestConnection::sendFailureBox()
{
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    tester.Edit("IDC_DEVICE_PORT")->setText("65535");
    testsupport::BoxAnswerer answerer;
    tester.Click("IDC_CONNECT");
    // CAN1 at port 0: the system refuses the send.
    tester.Send("88 12", 1);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, platform::ApplicationTitle());
    QCOMPARE(answerer.seen[0].text, QStringLiteral("UDP 发送失败"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
    QVERIFY(tester.Connected());
    tester.Send("88 12", 0);
    QCOMPARE(answerer.seen.size(), 1);
}

void TestConnection::closingReportsNothing()
{
    testsupport::UdpPeer gateway(2);
    auto tester = std::make_unique<LiteDialog>(gateway.Port());
    const quint16 hostPort = tester->hostPort;
    BoxRecorder boxes;
    tester->Click("IDC_CONNECT");
    QVERIFY(tester->Connected());
    QTest::keyClick(&tester->dialog, Qt::Key_Escape);
    QVERIFY(!tester->dialog.isVisible());
    QVERIFY(PortIsFree(hostPort));
    QVERIFY(!lite::g_udpSocket);
    QCoreApplication::processEvents();
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
