// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exceptions.h"
#include "FrameComposer.h"

#include <QTest>

using namespace tester;

class TestFrameComposer : public QObject {
    Q_OBJECT
private slots:
    void dataBytes_data();
    void dataBytes();
    void badData_data();
    void badData();
    void frameId_data();
    void frameId();
};

void TestFrameComposer::dataBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("default") << "01 02 03 04 05 06 07 08 " << QByteArray::fromHex("0102030405060708");
    QTest::newRow("single digits") << "1 2 3" << QByteArray::fromHex("0103");
    QTest::newRow("no separators") << "010203" << QByteArray::fromHex("0120");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("nine bytes") << "01 02 03 04 05 06 07 08 09" << QByteArray::fromHex("0102030405060708");
    QTest::newRow("any third character") << "AA-bb,CC" << QByteArray::fromHex("AABBCC");
    QTest::newRow("empty cell ends") << "01    04" << QByteArray::fromHex("01");
    QTest::newRow("second cell short") << "1 2" << QByteArray::fromHex("01");
    QTest::newRow("tab trimmed") << "\t1 02" << QByteArray::fromHex("0102");
}

void TestFrameComposer::dataBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::vector<std::uint8_t> parsed = ParseDataBytes(text);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(parsed.data()), int(parsed.size())), bytes);
}

void TestFrameComposer::badData_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("bad digit") << "01 0G" << "0x0G";
    QTest::newRow("sign") << "-1" << "0x-1";
    QTest::newRow("second cell") << "12 3G" << "0x3G";
}

void TestFrameComposer::badData()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    try {
        ParseDataBytes(text);
        QFAIL("no error");
    } catch (const platform::EConvertError &e) {
        QCOMPARE(e.Message, QStringLiteral("'%1' is not a valid integer value").arg(named));
    }
}

void TestFrameComposer::frameId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("id"); // -1: the conversion error naming "0x" + text
    QTest::newRow("default") << "FFFFFFFF" << qint64(0xFFFFFFFF);
    QTest::newRow("7FF") << "7FF" << qint64(0x7FF);
    QTest::newRow("lower case") << "1abc" << qint64(0x1ABC);
    QTest::newRow("prefix given") << "0x7FF" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("nine digits") << "1FFFFFFFF" << qint64(-1);
}

void TestFrameComposer::frameId()
{
    QFETCH(QString, text);
    QFETCH(qint64, id);
    if (id >= 0) {
        QCOMPARE(qint64(ParseFrameId(text)), id);
        return;
    }
    try {
        ParseFrameId(text);
        QFAIL("no error");
    } catch (const platform::EConvertError &e) {
        QCOMPARE(e.Message, QStringLiteral("'0x%1' is not a valid integer value").arg(text));
    }
}

QTEST_APPLESS_MAIN(TestFrameComposer)
#include "tst_framecomposer.moc"
