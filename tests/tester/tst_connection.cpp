// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "Boxes.h"
#include "Ports.h"
#include "TesterWindow.h"
#include "UdpSocket.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <arpa/inet.h>
#include <sys/resource.h>
#include <unistd.h>

using testsupport::BoxRecorder;
using testsupport::PortIsFree;
using testsupport::TesterWindow;

namespace {

const std::uint32_t Loopback = htonl(INADDR_LOOPBACK);

// Connecting sends nothing: no gateway needs to listen at the device port.
constexpr quint16 DevicePort = 4000;

} // namespace

// Connecting and disconnecting. (A port field that holds no number:
// tst_badinput.)
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::SetApplicationTitle(QStringLiteral("FERRIX-I/II Tester")); }
    void connectFixesBothAddresses_data();
    void connectFixesBothAddresses();
    void hostPortZeroBindsAChosenPort();
    void disconnectReturnsToTheStart();
    void reconnectAtOnce();
    void bindErrorWhenTheHostPortIsTaken();
    void socketOpenFailure();
    void closingTheWindowDisconnects();
};

void TestConnection::connectFixesBothAddresses_data()
{
    QTest::addColumn<QString>("devicePort");
    QTest::addColumn<int>("can0");
    QTest::addColumn<int>("can1");
    QTest::newRow("default") << "4000" << 4000 << 4001;
    QTest::newRow("low 16 bits") << "70000" << 4464 << 4465;
    QTest::newRow("P + 1 wraps") << "65535" << 65535 << 0;
    QTest::newRow("hex") << "$FA0" << 4000 << 4001;
    QTest::newRow("negative") << "-1" << 65535 << 0;
}

void TestConnection::connectFixesBothAddresses()
{
    QFETCH(QString, devicePort);
    QFETCH(int, can0);
    QFETCH(int, can1);
    const quint16 hostPort = testsupport::FreeUdpPort();
    TesterWindow tester(DevicePort, hostPort);
    tester.Edit("EditDevUdpPort")->setText(devicePort);
    BoxRecorder boxes;
    tester.Click("ButtonConnect");
    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY(tester.form.Connected());
    QCOMPARE(tester.Button("ButtonConnect")->text(), QStringLiteral("断开"));
    const auto connection = tester.form.Connection();
    QCOMPARE(connection->LocalAddress.port, hostPort);
    QCOMPARE(connection->TesterSocket->LocalPort(), hostPort);
    QCOMPARE(connection->Can0Address, (platform::SocketAddress{Loopback, quint16(can0)}));
    QCOMPARE(connection->Can1Address, (platform::SocketAddress{Loopback, quint16(can1)}));
    QVERIFY(!PortIsFree(hostPort));
}

void TestConnection::hostPortZeroBindsAChosenPort()
{
    TesterWindow tester(DevicePort, 0);
    BoxRecorder boxes;
    tester.Click("ButtonConnect");
    QVERIFY(tester.form.Connected());
    QVERIFY(tester.form.Connection()->TesterSocket->LocalPort() != 0);
}

void TestConnection::disconnectReturnsToTheStart()
{
    const quint16 hostPort = testsupport::FreeUdpPort();
    TesterWindow tester(DevicePort, hostPort);
    BoxRecorder boxes;
    tester.Click("ButtonConnect");
    QVERIFY(tester.form.Connected());
    tester.Click("ButtonConnect");
    QVERIFY(!tester.form.Connected());
    QVERIFY(!tester.form.Sending());
    QVERIFY(!tester.form.Connection());
    QCOMPARE(tester.Button("ButtonConnect")->text(), QStringLiteral("连接"));
    QCOMPARE(tester.Button("ButtonSend")->text(), QStringLiteral("发送"));
    QVERIFY(tester.Edit("EditSendTotalFrame")->isEnabled());
    QVERIFY(tester.Edit("EditInterval")->isEnabled());
    QVERIFY(PortIsFree(hostPort));
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConnection::reconnectAtOnce()
{
    TesterWindow tester(DevicePort);
    BoxRecorder boxes;
    const int descriptors = testsupport::OpenDescriptorCount();
    for (int i = 0; i < 20; ++i) {
        tester.Click("ButtonConnect");
        QVERIFY(tester.form.Connected());
        tester.Click("ButtonConnect");
        QVERIFY(!tester.form.Connected());
    }
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);
}

void TestConnection::bindErrorWhenTheHostPortIsTaken()
{
    auto holder = platform::UdpSocket::Open();
    QVERIFY(holder->Bind(0));
    TesterWindow tester(DevicePort, holder->LocalPort());
    testsupport::BoxAnswerer answerer;
    const int descriptors = testsupport::OpenDescriptorCount();
    tester.Click("ButtonConnect");
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Error"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("Bind Error"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
    QVERIFY(!tester.form.Connected());
    QVERIFY(!tester.form.Connection());
    QCOMPARE(tester.Button("ButtonConnect")->text(), QStringLiteral("连接"));
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);
}

void TestConnection::socketOpenFailure()
{
    TesterWindow tester(DevicePort);
    BoxRecorder boxes;
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // The limit at the lowest free descriptor number makes socket() fail.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    tight.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    tester.Click("ButtonConnect");
    setrlimit(RLIMIT_NOFILE, &saved);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("Socket Open failed"));
    QVERIFY(!tester.form.Connected());
    tester.Click("ButtonConnect");
    QVERIFY(tester.form.Connected());
}

void TestConnection::closingTheWindowDisconnects()
{
    const quint16 hostPort = testsupport::FreeUdpPort();
    auto tester = std::make_unique<TesterWindow>(DevicePort, hostPort);
    BoxRecorder boxes;
    tester->form.show();
    tester->Click("ButtonConnect");
    QVERIFY(tester->form.Connected());
    QVERIFY(tester->form.close());
    QVERIFY(!tester->form.Connected());
    QCOMPARE(tester->Button("ButtonConnect")->text(), QStringLiteral("断开"));
    QVERIFY(PortIsFree(hostPort));
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
