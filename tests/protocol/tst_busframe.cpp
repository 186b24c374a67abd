// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusFrame.h"

#include <QTest>


namespace {

QByteArray Bytes(const protocol::TCanFrame &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), int(record.size()));
}

protocol::BusFrame FromHex(const char *hex)
{
    const QByteArray record = QByteArray::fromHex(hex);
    return protocol::FromRecord(reinterpret_cast<const std::uint8_t *>(record.constData()));
}

} // namespace

class TestBusFrame : public QObject {
    Q_OBJECT
private slots:
    void recordToBusAndBack_data();
    void recordToBusAndBack();
};

// What a host's record becomes on the bus, seen in the record the gateway
// sends back for it.
void TestBusFrame::recordToBusAndBack_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("back");
    QTest::newRow("std data 8") << QByteArray("08000001230102030405060708") << QByteArray("08000001230102030405060708");
    QTest::newRow("bits above the std identifier do not travel")
        << QByteArray("01FFFFFFFFAA00000000000000") << QByteArray("01000007FFAA00000000000000");
    QTest::newRow("bits above the ext identifier do not travel")
        << QByteArray("82FFFFFFFFAABB000000000000") << QByteArray("821FFFFFFFAABB000000000000");
    QTest::newRow("bits 5 and 4 do not travel") << QByteArray("3100000001AA00000000000000") << QByteArray("0100000001AA00000000000000");
    QTest::newRow("bytes beyond the length do not travel") << QByteArray("0200000001AABBCCDDEEFF0011") << QByteArray("0200000001AABB000000000000");
    QTest::newRow("length code 12 carries eight bytes")
        << QByteArray("0C000000010102030405060708") << QByteArray("0C000000010102030405060708");
    QTest::newRow("remote keeps its length, not its bytes")
        << QByteArray("C412345678AABBCCDD00000000") << QByteArray("C4123456780000000000000000");
}

void TestBusFrame::recordToBusAndBack()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, back);
    const protocol::BusFrame frame = FromHex(sent.constData());
    QCOMPARE(Bytes(protocol::ToRecord(frame)).toHex().toUpper(), back);
}

QTEST_GUILESS_MAIN(TestBusFrame)
#include "tst_busframe.moc"
