// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrafficTable.h"

#include <QTest>
#include <deque>

using namespace tester;

namespace {

// n records whose identifiers count up from first (standard frames, 11 bits).
QByteArray Records(int n, int first)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        const quint32 id = quint32(first + i) & 0x7FF;
        bytes += char(0x01);
        bytes += char(0);
        bytes += char(0);
        bytes += char(id >> 8);
        bytes += char(id);
        bytes += QByteArray(8, char(i));
    }
    return bytes;
}

const std::uint8_t *Raw(const QByteArray &bytes)
{
    return reinterpret_cast<const std::uint8_t *>(bytes.constData());
}

QString IdCell(const TrafficModel &model, int row)
{
    return model.index(row, 2).data().toString();
}

} // namespace

class TestTrafficTable : public QObject {
    Q_OBJECT
private slots:
    void batchesEndAsOneByOne_data();
    void batchesEndAsOneByOne();
    void repeatedRecord();
    void cellTexts_data();
    void cellTexts();
    void insertsAtMostOneBatchOfRows();
};

void TestTrafficTable::batchesEndAsOneByOne_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("batch");
    QTest::newRow("empty + 1") << 0 << 1;
    QTest::newRow("999 + 1") << 999 << 1;
    QTest::newRow("1000 + 1") << 1000 << 1;
    QTest::newRow("999 + 2") << 999 << 2;
    QTest::newRow("500 + 1000") << 500 << 1000;
    QTest::newRow("0 + 1000") << 0 << 1000;
    QTest::newRow("0 + 1001") << 0 << 1001;
    QTest::newRow("1 + 2500") << 1 << 2500;
    QTest::newRow("700 + 300") << 700 << 300;
    QTest::newRow("0 + 0") << 0 << 0;
}

void TestTrafficTable::batchesEndAsOneByOne()
{
    QFETCH(int, held);
    QFETCH(int, batch);
    TrafficModel model;
    const QByteArray first = Records(held, 0);
    model.Append({Raw(first), std::size_t(held), 13, Direction::Sent});
    const QByteArray second = Records(batch, held);
    model.Append({Raw(second), std::size_t(batch), 13, Direction::Received});

    // Reference: one record at a time, emptying a full table first.
    std::deque<int> ids;
    for (int i = 0; i < held + batch; ++i) {
        if (ids.size() >= 1000)
            ids.clear();
        ids.push_back(i & 0x7FF);
    }
    QCOMPARE(model.rowCount(), int(ids.size()));
    for (int row = 0; row < model.rowCount(); row += 97) {
        QCOMPARE(model.index(row, 0).data().toString(), QString::number(row + 1));
        const QString hex = QString::number(ids[std::size_t(row)], 16).toUpper();
        QCOMPARE(IdCell(model, row), "0x" + hex.rightJustified(8, '0') + ' ');
    }
}

void TestTrafficTable::repeatedRecord()
{
    TrafficModel model;
    const QByteArray one = Records(1, 0x123);
    model.Append({Raw(one), 2500, 0, Direction::Sent});
    QCOMPARE(model.rowCount(), 500);
    QCOMPARE(model.index(499, 0).data().toString(), QStringLiteral("500"));
    QCOMPARE(model.index(499, 1).data().toString(), QStringLiteral("发送"));
    QCOMPARE(IdCell(model, 499), QStringLiteral("0x00000123 "));
}

void TestTrafficTable::cellTexts_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("cells");
    const QString data = QStringLiteral("数据帧 ");
    QTest::newRow("standard data 3")
        << QByteArray::fromHex("03000001230A0B0C0000000000")
        << QStringList{"1", "接受", "0x00000123 ", "标准帧 ", data, "3", "0A 0B 0C "};
    QTest::newRow("extended remote")
        << QByteArray::fromHex("C312345678AABBCC0000000000")
        << QStringList{"1", "接受", "0x12345678 ", "扩展帧 ", "远程帧 ", "", ""};
    QTest::newRow("standard masks id")
        << QByteArray::fromHex("0012345678AABBCC0000000000")
        << QStringList{"1", "接受", "0x00000678 ", "标准帧 ", data, "0", ""};
    QTest::newRow("extended masks id")
        << QByteArray::fromHex("81FFFFFFFF0100000000000000")
        << QStringList{"1", "接受", "0x1FFFFFFF ", "扩展帧 ", data, "1", "01 "};
    QTest::newRow("length 12 shows 8")
        << QByteArray::fromHex("0C000007FF0102030405060708")
        << QStringList{"1", "接受", "0x000007FF ", "标准帧 ", data, "8",
                       "01 02 03 04 05 06 07 08 "};
    QTest::newRow("bits 5 and 4 ignored")
        << QByteArray::fromHex("3100000001FF00000000000000")
        << QStringList{"1", "接受", "0x00000001 ", "标准帧 ", data, "1", "FF "};
}

void TestTrafficTable::cellTexts()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, cells);
    TrafficModel model;
    model.Append({Raw(record), 1, 13, Direction::Received});
    QStringList shown;
    for (int column = 0; column < TrafficModel::ColumnCount; ++column)
        shown << model.index(0, column).data().toString();
    QCOMPARE(shown, cells);
}

void TestTrafficTable::insertsAtMostOneBatchOfRows()
{
    TrafficModel model;
    int inserted = 0;
    int resets = 0;
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    const QByteArray one = Records(1, 1);
    model.Append({Raw(one), 1000000, 0, Direction::Sent});
    QCOMPARE(model.rowCount(), 1000);
    QCOMPARE(inserted + resets, 1);

    // Runs in both directions, crossing the 1000-row mark twice, cost one
    // reset and end as if listed one by one: the last 300 of 2300 records.
    const QByteArray many = Records(1000, 0);
    const TrafficRun runs[] = {{Raw(many), 1000, 13, Direction::Received},
                               {Raw(one), 1000, 0, Direction::Sent},
                               {Raw(many), 300, 13, Direction::Received}};
    model.Append(runs, 3);
    QCOMPARE(model.rowCount(), 300);
    QCOMPARE(inserted + resets, 2);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("接受"));
    QCOMPARE(IdCell(model, 299), QStringLiteral("0x0000012B "));
}

QTEST_APPLESS_MAIN(TestTrafficTable)
#include "tst_traffictable.moc"
