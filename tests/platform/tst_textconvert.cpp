// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exceptions.h"
#include "TextConvert.h"

#include <QTest>

using namespace platform;

class TestTextConvert : public QObject {
    Q_OBJECT
private slots:
    void strToIntAccepts_data();
    void strToIntAccepts();
    void strToIntRejects_data();
    void strToIntRejects();
    void intToHex_data();
    void intToHex();
    void trim();
};

void TestTextConvert::strToIntAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("decimal") << "4000" << 4000;
    QTest::newRow("leading blanks") << "   12" << 12;
    QTest::newRow("leading zeros") << "000000001" << 1;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("minus") << "-1" << -1;
    QTest::newRow("max") << "2147483647" << 2147483647;
    QTest::newRow("min") << "-2147483648" << int(0x80000000u);
    QTest::newRow("dollar") << "$10" << 16;
    QTest::newRow("x") << "x1f" << 31;
    QTest::newRow("X") << "X1F" << 31;
    QTest::newRow("0x") << "0x7FF" << 0x7FF;
    QTest::newRow("0X mixed case") << "0XaBc" << 0xABC;
    QTest::newRow("blanks before prefix") << "  0x10" << 16;
    QTest::newRow("eight digits wrap") << "0xFFFFFFFF" << -1;
    QTest::newRow("80000000 wraps") << "$80000000" << int(0x80000000u);
    QTest::newRow("7FFFFFFF stays") << "0x7FFFFFFF" << 0x7FFFFFFF;
    QTest::newRow("leading zeros not significant") << "0x0000000012345678" << 0x12345678;
    QTest::newRow("hex zero") << "0x0" << 0;
    QTest::newRow("many hex zeros") << "0x000000000000" << 0;
}

void TestTextConvert::strToIntAccepts()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text), value);
}

void TestTextConvert::strToIntRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("minus only") << "-";
    QTest::newRow("plus only") << "+";
    QTest::newRow("dollar only") << "$";
    QTest::newRow("0x only") << "0x";
    QTest::newRow("x only") << "x";
    QTest::newRow("sign before prefix") << "-0x10";
    QTest::newRow("plus before dollar") << "+$10";
    QTest::newRow("trailing blank") << "12 ";
    QTest::newRow("blank after sign") << "- 5";
    QTest::newRow("letter") << "12a";
    QTest::newRow("hex digits without prefix") << "FF";
    QTest::newRow("nine hex digits") << "1FFFFFFFF";
    QTest::newRow("nine significant hex digits") << "0x1FFFFFFFF";
    QTest::newRow("decimal overflow") << "2147483648";
    QTest::newRow("decimal underflow") << "-2147483649";
    QTest::newRow("huge decimal") << "99999999999999999999";
    QTest::newRow("bad hex digit") << "0x0G";
    QTest::newRow("double prefix") << "0x0x7FF";
    QTest::newRow("chinese") << QStringLiteral("1二");
    QTest::newRow("tab before") << "\t1";
    QTest::newRow("full-width digit") << QStringLiteral("１");
}

void TestTextConvert::strToIntRejects()
{
    QFETCH(QString, text);
    try {
        StrToInt(text);
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message, QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestTextConvert::intToHex_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("byte") << 0x0Au << 2 << "0A";
    QTest::newRow("byte zero") << 0u << 2 << "00";
    QTest::newRow("id") << 0x7FFu << 8 << "000007FF";
    QTest::newRow("all ones") << 0xFFFFFFFFu << 8 << "FFFFFFFF";
    QTest::newRow("wider than digits") << 0x1234u << 2 << "1234";
}

void TestTextConvert::intToHex()
{
    QFETCH(quint32, value);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QCOMPARE(IntToHex(value, digits), text);
}

void TestTextConvert::trim()
{
    QCOMPARE(Trim(QStringLiteral(" \t1 \n")), QStringLiteral("1"));
    QCOMPARE(Trim(QStringLiteral("   ")), QString());
    QCOMPARE(Trim(QStringLiteral("a b")), QStringLiteral("a b"));
}

QTEST_APPLESS_MAIN(TestTextConvert)
#include "tst_textconvert.moc"
