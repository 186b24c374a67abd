// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "LiteDialog.h"
#include "UdpPeer.h"

using testsupport::BoxRecorder;
using testsupport::LiteDialog;
using testsupport::PacketLine;

namespace {

const QString DefaultText = QStringLiteral("88 12 34 56 78 11 22 33 44 55 66 77 88");
const QString RangeLine = QStringLiteral("数据长度超过范围,最大为13个字节");

// 13 bytes: the given ones, then zeros.
QByteArray Packet(const char *hex)
{
    QByteArray packet = QByteArray::fromHex(hex);
    packet.append(13 - packet.size(), '\0');
    return packet;
}

} // namespace

class TestSending : public QObject {
    Q_OBJECT
private slots:
    void dataText_data();
    void dataText();
    void notConnectedSendsNothing();
};

void TestSending::dataText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("sent"); // empty: nothing sent
    QTest::addColumn<bool>("rangeLine");
    QTest::newRow("default text to CAN0") << DefaultText << 0
                                          << Packet("88123456781122334455667788") << false;
    QTest::newRow("default text to CAN1") << DefaultText << 1
                                          << Packet("88123456781122334455667788") << false;
    QTest::newRow("39 bytes")
        << QStringLiteral("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d ") << 0
        << Packet("0102030405060708090a0b0c0d") << false;
    QTest::newRow("40 bytes")
        << QStringLiteral("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0") << 0 << QByteArray()
        << true;
    QTest::newRow("881234: third character is a separator")
        << QStringLiteral("881234") << 0 << Packet("8823") << false;
    QTest::newRow("8812: one byte") << QStringLiteral("8812") << 0 << Packet("88") << false;
    QTest::newRow("dashes") << QStringLiteral("88-12-34") << 0 << Packet("881234") << false;
    QTest::newRow("commas") << QStringLiteral("88,12,34") << 0 << Packet("881234") << false;
    QTest::newRow("lower case") << QStringLiteral("ab cd") << 0 << Packet("abcd") << false;
    QTest::newRow("upper case") << QStringLiteral("AB CD") << 0 << Packet("abcd") << false;
    QTest::newRow("leading blank") << QStringLiteral(" 88 12") << 0 << QByteArray() << false;
    QTest::newRow("8G") << QStringLiteral("8G 12") << 0 << QByteArray() << false;
    QTest::newRow("empty text") << QString() << 0 << Packet("") << false;
    // Ten characters but eleven bytes: the fourth byte is due at the
    // Chinese character, which is no digit.
    QTest::newRow("Chinese character counts two")
        << QStringLiteral("88 12 34 中") << 0 << QByteArray() << false;
    // 39 characters, 40 bytes.
    QTest::newRow("Chinese character makes 40 bytes")
        << QStringLiteral("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D中") << 0 << QByteArray()
        << true;
    QTest::newRow("no channel chosen") << DefaultText << -1 << QByteArray() << false;
}

void TestSending::dataText()
{
    QFETCH(QString, text);
    QFETCH(int, channel);
    QFETCH(QByteArray, sent);
    QFETCH(bool, rangeLine);
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    BoxRecorder boxes;
    tester.Click("IDC_CONNECT");
    QVERIFY(tester.Connected());

    tester.Send(text, channel);
    QCOMPARE(tester.dialog.m_strData, text);
    QCOMPARE(tester.Edit("IDC_DATA")->text(), text);
    // A packet sent after it to the same port marks the end: datagrams
    // from one socket to one socket arrive over loopback in order.
    const QByteArray marker = Packet("ee");
    tester.Send("ee", qMax(channel, 0));
    QTRY_VERIFY(!gateway.Arrivals().isEmpty()
                && gateway.Arrivals().last().data == marker);

    const auto &arrivals = gateway.Arrivals();
    QCOMPARE(arrivals.size(), sent.isEmpty() ? 1 : 2);
    if (!sent.isEmpty()) {
        QCOMPARE(arrivals[0].data, sent);
        QCOMPARE(arrivals[0].at, channel);
        QCOMPARE(arrivals[0].sourcePort, tester.hostPort);
    }
    QStringList lines{"连接成功"};
    if (rangeLine)
        lines << RangeLine;
    QCOMPARE(tester.Lines(), lines);
    QCOMPARE(tester.SelectedLine(), int(lines.size()) - 1);
    QVERIFY(boxes.boxes.isEmpty());
}

void TestSending::notConnectedSendsNothing()
{
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    BoxRecorder boxes;
    tester.Edit("IDC_DATA")->setText("01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e");
    tester.Click("IDC_SEND");
    // Not even the data exchange runs: the member keeps the default text.
    QCOMPARE(tester.dialog.m_strData, DefaultText);
    tester.Click("IDC_CONNECT");
    tester.Send("ee", 0);
    QTRY_COMPARE(gateway.Arrivals().size(), 1);
    QCOMPARE(gateway.Arrivals()[0].data, Packet("ee"));
    QCOMPARE(tester.Lines(), QStringList{"连接成功"});
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestSending)
#include "tst_sending.moc"
