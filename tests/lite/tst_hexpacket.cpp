// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnsiText.h"
#include "HexPacket.h"

#include <QTest>
#include <array>

using namespace lite;

class TestHexPacket : public QObject {
    Q_OBJECT
private slots:
    void hexDigitValue_data();
    void hexDigitValue();
    void parseHexText_data();
    void parseHexText();
    void formatPacketLine_data();
    void formatPacketLine();
    void ansiCodePage_data();
    void ansiCodePage();
};

void TestHexPacket::hexDigitValue_data()
{
    QTest::addColumn<char>("digit");
    QTest::addColumn<int>("value"); // -1: no digit
    QTest::newRow("0") << '0' << 0;
    QTest::newRow("9") << '9' << 9;
    QTest::newRow("A") << 'A' << 10;
    QTest::newRow("F") << 'F' << 15;
    QTest::newRow("a") << 'a' << 10;
    QTest::newRow("f") << 'f' << 15;
    QTest::newRow("before 0") << '/' << -1;
    QTest::newRow("after 9") << ':' << -1;
    QTest::newRow("before A") << '@' << -1;
    QTest::newRow("G") << 'G' << -1;
    QTest::newRow("before a") << '`' << -1;
    QTest::newRow("g") << 'g' << -1;
    QTest::newRow("blank") << ' ' << -1;
    QTest::newRow("sign") << '-' << -1;
    QTest::newRow("lead byte of a Chinese character") << char(0xD6) << -1;
}

void TestHexPacket::hexDigitValue()
{
    QFETCH(char, digit);
    QFETCH(int, value);
    const std::optional<std::uint8_t> got = HexDigitValue(digit);
    QCOMPARE(got ? int(*got) : -1, value);
}

void TestHexPacket::parseHexText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QByteArray>("bytes"); // the first count bytes
    QTest::newRow("pairs and blanks") << QByteArray("88 12 34") << 3 << true
                                      << QByteArray::fromHex("881234");
    QTest::newRow("separator skipped unread") << QByteArray("881234") << 2 << true
                                              << QByteArray::fromHex("8823");
    QTest::newRow("dashes") << QByteArray("88-12-34") << 3 << true << QByteArray::fromHex("881234");
    QTest::newRow("commas") << QByteArray("88,12,34") << 3 << true << QByteArray::fromHex("881234");
    QTest::newRow("lower case") << QByteArray("ab cd") << 2 << true << QByteArray::fromHex("abcd");
    QTest::newRow("mixed case") << QByteArray("aB Cd") << 2 << true << QByteArray::fromHex("abcd");
    QTest::newRow("nothing asked") << QByteArray("zz") << 0 << true << QByteArray();
    QTest::newRow("leading blank") << QByteArray(" 88 12") << 2 << false << QByteArray();
    QTest::newRow("second digit bad") << QByteArray("8G") << 1 << false << QByteArray();
    QTest::newRow("bad digit in the last byte") << QByteArray("88 12 3x") << 3 << false
                                                << QByteArray();
    QTest::newRow("text ends inside a byte") << QByteArray("88 1") << 2 << false << QByteArray();
    QTest::newRow("GBK bytes where a digit is due") << QByteArray("88 \xD6\xD0") << 2 << false
                                                    << QByteArray();
}

void TestHexPacket::parseHexText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(bool, parsed);
    QFETCH(QByteArray, bytes);
    std::array<std::uint8_t, PacketSize> output{};
    QCOMPARE(ParseHexText(text, count, output.data()), parsed);
    if (parsed)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(output.data()), count), bytes);
}

void TestHexPacket::formatPacketLine_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("line");
    QTest::newRow("default packet")
        << QByteArray::fromHex("88123456781122334455667788")
        << QStringLiteral("接受到的CAN包:88 12 34 56 78 11 22 33 44 55 66 77 88 ");
    QTest::newRow("lower case, leading zero")
        << QByteArray::fromHex("0a0b0c0d0e0f00aaabacadaeff")
        << QStringLiteral("接受到的CAN包:0a 0b 0c 0d 0e 0f 00 aa ab ac ad ae ff ");
    QTest::newRow("thirteen zeros") << QByteArray(13, '\0')
                                    << QStringLiteral("接受到的CAN包:") + QString("00 ").repeated(13);
}

void TestHexPacket::formatPacketLine()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, line);
    const QString got = FormatPacketLine(reinterpret_cast<const std::uint8_t *>(record.constData()));
    QCOMPARE(got, line);
    QCOMPARE(got.size(), QStringLiteral("接受到的CAN包:").size() + 39);
}

void TestHexPacket::ansiCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << QStringLiteral("88 12") << QByteArray("88 12");
    QTest::newRow("Chinese takes two bytes") << QStringLiteral("88 中")
                                            << QByteArray("88 \xD6\xD0");
    QTest::newRow("full-width colon") << QStringLiteral("：") << QByteArray("\xA3\xBA");
    QTest::newRow("euro sign is one byte in 936") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("no such character becomes ?") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestHexPacket::ansiCodePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToAnsiCodePage(text), bytes);
}

QTEST_APPLESS_MAIN(TestHexPacket)
#include "tst_hexpacket.moc"
