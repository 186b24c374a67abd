#include "Application.h"
#include "Boxes.h"
#include "MainForm.h"
#include "Ports.h"
#include "UdpSocket.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <arpa/inet.h>
#include <sys/resource.h>
#include <unistd.h>

using tester::TMainForm;
using testsupport::BoxRecorder;

namespace {

const std::uint32_t Loopback = htonl(INADDR_LOOPBACK);

// The tester's window with its fields set for loopback work.
struct Tester {
    explicit Tester(quint16 hostPort = testsupport::FreeUdpPort(), const QString &devicePort = "4000")
    {
        Edit("EditDevIP")->setText("127.0.0.1");
        Edit("EditHostUdpPort")->setText(QString::number(hostPort));
        Edit("EditDevUdpPort")->setText(devicePort);
    }
    QLineEdit *Edit(const char *name) { return form.findChild<QLineEdit *>(name); }
    QPushButton *Button(const char *name) { return form.findChild<QPushButton *>(name); }
    void ClickConnect() { QTest::mouseClick(Button("ButtonConnect"), Qt::LeftButton); }

    TMainForm form;
};

bool PortIsFree(quint16 port)
{
    auto probe = platform::UdpSocket::Open();
    return probe->Bind(port);
}

} // namespace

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
    void badPortFieldReleasesEverything_data();
    void badPortFieldReleasesEverything();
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
    Tester tester(hostPort, devicePort);
    BoxRecorder boxes;
    tester.ClickConnect();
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
    Tester tester(0);
    BoxRecorder boxes;
    tester.ClickConnect();
    QVERIFY(tester.form.Connected());
    QVERIFY(tester.form.Connection()->TesterSocket->LocalPort() != 0);
}

void TestConnection::disconnectReturnsToTheStart()
{
    const quint16 hostPort = testsupport::FreeUdpPort();
    Tester tester(hostPort);
    BoxRecorder boxes;
    tester.ClickConnect();
    QVERIFY(tester.form.Connected());
    tester.ClickConnect();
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
    Tester tester;
    BoxRecorder boxes;
    const int descriptors = testsupport::OpenDescriptorCount();
    for (int i = 0; i < 20; ++i) {
        tester.ClickConnect();
        QVERIFY(tester.form.Connected());
        tester.ClickConnect();
        QVERIFY(!tester.form.Connected());
    }
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);
}

void TestConnection::bindErrorWhenTheHostPortIsTaken()
{
    auto holder = platform::UdpSocket::Open();
    QVERIFY(holder->Bind(0));
    Tester tester(holder->LocalPort());
    testsupport::BoxAnswerer answerer;
    const int descriptors = testsupport::OpenDescriptorCount();
    tester.ClickConnect();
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
    Tester tester;
    BoxRecorder boxes;
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // The limit at the lowest free descriptor number makes socket() fail.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    tight.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    tester.ClickConnect();
    setrlimit(RLIMIT_NOFILE, &saved);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("Socket Open failed"));
    QVERIFY(!tester.form.Connected());
    tester.ClickConnect();
    QVERIFY(tester.form.Connected());
}

void TestConnection::badPortFieldReleasesEverything_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("host port empty") << "EditHostUdpPort" << "";
    QTest::newRow("host port letters") << "EditHostUdpPort" << "48OO";
    QTest::newRow("device port trailing blank") << "EditDevUdpPort" << "4000 ";
    QTest::newRow("device port chinese") << "EditDevUdpPort" << QStringLiteral("四千");
}

void TestConnection::badPortFieldReleasesEverything()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    const quint16 hostPort = testsupport::FreeUdpPort();
    Tester tester(hostPort);
    tester.Edit(field.toLatin1())->setText(text);
    BoxRecorder boxes;
    const int descriptors = testsupport::OpenDescriptorCount();
    tester.ClickConnect();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("FERRIX-I/II Tester"));
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("'%1' is not a valid integer value.").arg(text));
    QCOMPARE(boxes.boxes[0].icon, platform::BoxIcon::Error);
    QVERIFY(!tester.form.Connected());
    QCOMPARE(tester.Button("ButtonConnect")->text(), QStringLiteral("连接"));
    QCOMPARE(testsupport::OpenDescriptorCount(), descriptors);
    QVERIFY(PortIsFree(hostPort));

    tester.Edit("EditHostUdpPort")->setText(QString::number(hostPort));
    tester.Edit("EditDevUdpPort")->setText("4000");
    tester.ClickConnect();
    QVERIFY(tester.form.Connected());
    QCOMPARE(boxes.boxes.size(), 1);
}

void TestConnection::closingTheWindowDisconnects()
{
    const quint16 hostPort = testsupport::FreeUdpPort();
    auto tester = std::make_unique<Tester>(hostPort);
    BoxRecorder boxes;
    tester->form.show();
    tester->ClickConnect();
    QVERIFY(tester->form.Connected());
    QVERIFY(tester->form.close());
    QVERIFY(!tester->form.Connected());
    QCOMPARE(tester->Button("ButtonConnect")->text(), QStringLiteral("断开"));
    QVERIFY(PortIsFree(hostPort));
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
