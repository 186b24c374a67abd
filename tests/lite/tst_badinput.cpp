// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "BadNumbers.h"
#include "Boxes.h"
#include "Connection.h"
#include "LiteDialog.h"
#include "UdpPeer.h"

using testsupport::BadNumber;
using testsupport::CountingRecords;
using testsupport::LiteDialog;
using testsupport::PacketLine;
using testsupport::PacketLines;

namespace {

// The integer exchange of the dialog takes blanks, a sign and decimal
// digits: what the form programs' conversion refuses it refuses too, but
// for blanks after the digits, which it skips.
QList<BadNumber> RefusedPortTexts()
{
    QList<BadNumber> refused;
    for (const BadNumber &bad : testsupport::BadDecimalTexts())
        if (QByteArray(bad.kind) != "trailing blank")
            refused << bad;
    return refused;
}

} // namespace

// Each port field against each text the dialog's exchange refuses, and each
// size of datagram from each kind of sender.
class TestLiteBadInput : public QObject {
    Q_OBJECT
private slots:
    void portFieldAtConnect_data();
    void portFieldAtConnect();
    void portFieldAtSend_data() { portFieldAtConnect_data(); }
    void portFieldAtSend();
    void blanksAroundAPortAreTaken();
    void datagramSizesAndSenders_data();
    void datagramSizesAndSenders();
};

void TestLiteBadInput::portFieldAtConnect_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    for (const char *field : {"IDC_DEVICE_PORT", "IDC_HOST_PORT"})
        for (const BadNumber &bad : RefusedPortTexts())
            QTest::addRow("%s, %s", field, bad.kind) << field << bad.text;
}

// The prompt, and the connect goes on with the port the member held.
void TestLiteBadInput::portFieldAtConnect()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    testsupport::BoxRecorder boxes;
    tester.Click("IDC_CONNECT");
    tester.Click("IDC_CONNECT");
    QVERIFY(!tester.Connected());
    tester.Edit(qPrintable(field))->setText(text);
    tester.Click("IDC_CONNECT");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, platform::ApplicationTitle());
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("请输入一个整数。"));
    QCOMPARE(boxes.boxes[0].icon, platform::BoxIcon::Warning);
    QVERIFY(tester.Connected());
    QCOMPARE(tester.dialog.m_nDevicePort, int(gateway.Port()));
    QCOMPARE(tester.dialog.m_nHostPort, int(tester.hostPort));
    QCOMPARE(lite::g_hostAddr.port, tester.hostPort);
    QCOMPARE(lite::g_can0Addr.port, gateway.Port());
    QCOMPARE(tester.Edit(qPrintable(field))->text(),
             QString::number(field == "IDC_HOST_PORT" ? tester.hostPort
                                                      : gateway.Port()));
}

// The prompt, and the packet still goes out to where the connect aimed it.
void TestLiteBadInput::portFieldAtSend()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    testsupport::BoxRecorder boxes;
    tester.Click("IDC_CONNECT");
    QVERIFY(tester.Connected());
    tester.Edit(qPrintable(field))->setText(text);
    tester.Send(QStringLiteral("AA BB"));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("请输入一个整数。"));
    QTRY_COMPARE(gateway.Received(0).size(), 1);
    QCOMPARE(gateway.Received(0)[0], QByteArray::fromHex("AABB") + QByteArray(11, '\0'));
    QVERIFY(tester.Connected());
}

void TestLiteBadInput::blanksAroundAPortAreTaken()
{
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    testsupport::BoxRecorder boxes;
    tester.Edit("IDC_DEVICE_PORT")->setText(QStringLiteral(" %1 ").arg(gateway.Port()));
    tester.Edit("IDC_HOST_PORT")->setText(QStringLiteral("\t%1\t").arg(tester.hostPort));
    tester.Click("IDC_CONNECT");
    QVERIFY(boxes.boxes.isEmpty());
    QVERIFY(tester.Connected());
    QCOMPARE(lite::g_hostAddr.port, tester.hostPort);
    QCOMPARE(lite::g_can0Addr.port, gateway.Port());
    // The fields show the numbers taken.
    QCOMPARE(tester.Edit("IDC_DEVICE_PORT")->text(), QString::number(gateway.Port()));
    QCOMPARE(tester.Edit("IDC_HOST_PORT")->text(), QString::number(tester.hostPort));
}

void TestLiteBadInput::datagramSizesAndSenders_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("listed");
    const struct {
        const char *name;
        QByteArray data;
        bool listed;
    } sizes[] = {
        {"0 bytes", {}, false},
        {"1 byte", CountingRecords(1).left(1), false},
        {"12 bytes", CountingRecords(1).left(12), false},
        {"13 bytes", CountingRecords(1), true},
        {"14 bytes", CountingRecords(2).left(14), false},
        {"26 bytes", CountingRecords(2), true},
        {"1014 bytes (78 records)", CountingRecords(78), true},
        {"1024 bytes (the buffer)", CountingRecords(79).left(1024), false},
        {"1025 bytes", CountingRecords(79).left(1025), false},
        {"1027 bytes (79 records)", CountingRecords(79), false},
        {"13000 bytes (1000 records)", CountingRecords(1000), false},
    };
    for (const auto &size : sizes)
        for (const char *sender : {"CAN0 port", "CAN1 port", "other port", "other address"})
            QTest::addRow("%s from %s", size.name, sender) << size.data << sender << size.listed;
    // Each byte as two lower-case digits, whatever its value.
    QTest::newRow("0a shows as 0a") << QByteArray(13, '\x0a') << "CAN0 port" << true;
    QTest::newRow("thirteen zeros") << QByteArray(13, '\0') << "CAN0 port" << true;
}

// Whole records up to the buffer are listed record by record, whoever sent
// them; nothing else is, and reception goes on.
void TestLiteBadInput::datagramSizesAndSenders()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, sender);
    QFETCH(bool, listed);
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    testsupport::BoxRecorder boxes;
    tester.Click("IDC_CONNECT");
    QVERIFY(tester.Connected());
    if (sender.startsWith("CAN")) {
        QVERIFY(gateway.Send(data, tester.hostPort, sender == "CAN1 port" ? 1 : 0));
    } else {
        testsupport::UdpPeer other(sender == "other port" ? QHostAddress(QHostAddress::LocalHost)
                                                          : QHostAddress(QStringLiteral("127.0.0.2")),
                                   0);
        QVERIFY(other.Send(data, tester.hostPort));
    }
    // A last record after it: the thread takes datagrams in order.
    const QByteArray marker(13, '\x7e');
    QVERIFY(gateway.Send(marker, tester.hostPort));
    QTRY_COMPARE(tester.Lines().last(), PacketLine(marker));

    const QStringList expected =
        QStringList{"连接成功"} + (listed ? PacketLines(data) : QStringList()) + PacketLines(marker);
    QCOMPARE(tester.Lines(), expected);
    QCOMPARE(tester.SelectedLine(), int(expected.size()) - 1);
    QVERIFY(tester.LastLineInSight());
    QVERIFY(tester.Connected());
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestLiteBadInput)
#include "tst_badinput.moc"
