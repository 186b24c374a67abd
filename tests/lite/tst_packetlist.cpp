// SPDX-License-Identifier: GPL-3.0-or-later
#include "HexPacket.h"
#include "PacketListModel.h"

#include <QTest>

using lite::PacketListModel;

namespace {

// count records whose first byte numbers them from first on.
QByteArray Records(int first, int count)
{
    QByteArray records(count * 13, '\0');
    for (int i = 0; i < count; ++i) {
        records[i * 13] = char(first + i);
        records[i * 13 + 12] = char((first + i) >> 8);
    }
    return records;
}

QString RecordLine(int number)
{
    QByteArray record(13, '\0');
    record[0] = char(number);
    record[12] = char(number >> 8);
    return lite::FormatPacketLine(reinterpret_cast<const std::uint8_t *>(record.constData()));
}

// Builds a list from steps: "t:text" appends a notice, "r:n" appends n
// records numbered on from the last, "clear" empties it. Returns the lines
// the list must show.
QStringList Apply(PacketListModel &model, const QStringList &steps)
{
    QStringList expected;
    int number = 0;
    for (const QString &step : steps) {
        if (step == "clear") {
            model.Clear();
            expected.clear();
        } else if (step.startsWith("t:")) {
            model.AppendText(step.mid(2));
            expected << step.mid(2);
        } else {
            const int count = step.mid(2).toInt();
            const QByteArray records = Records(number, count);
            model.AppendRecords(reinterpret_cast<const std::uint8_t *>(records.constData()),
                                std::size_t(count));
            for (int i = 0; i < count; ++i)
                expected << RecordLine(number + i);
            number += count;
        }
    }
    return expected;
}

} // namespace

class TestPacketList : public QObject {
    Q_OBJECT
private slots:
    void linesInArrivalOrder_data();
    void linesInArrivalOrder();
    void insertionsAreAnnounced();
};

void TestPacketList::linesInArrivalOrder_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("notices only") << QStringList{"t:连接成功", "t:数据长度超过范围,最大为13个字节"};
    QTest::newRow("records only") << QStringList{"r:1", "r:2", "r:78"};
    QTest::newRow("notices between records")
        << QStringList{"t:连接成功", "r:3", "t:a", "t:b", "r:2", "t:c"};
    QTest::newRow("records across a storage block")
        << QStringList{"r:4095", "t:x", "r:3", "t:y", "r:4096"};
    QTest::newRow("cleared, then lines again")
        << QStringList{"t:连接成功", "r:5000", "clear", "r:2", "t:z", "r:1"};
    QTest::newRow("empty batch adds nothing") << QStringList{"t:a", "r:0", "t:b"};
}

void TestPacketList::linesInArrivalOrder()
{
    QFETCH(QStringList, steps);
    PacketListModel model;
    const QStringList expected = Apply(model, steps);
    QCOMPARE(model.rowCount(), int(expected.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.index(row).data().toString(), expected[row]);
        QCOMPARE(model.index(row).data(Qt::AccessibleTextRole).toString(), expected[row]);
    }
    QVERIFY(!model.index(model.rowCount()).data().isValid());
}

void TestPacketList::insertionsAreAnnounced()
{
    PacketListModel model;
    QList<QPair<int, int>> inserted;
    connect(&model, &PacketListModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { inserted.append({first, last}); });
    int resets = 0;
    connect(&model, &PacketListModel::modelReset, this, [&] { ++resets; });
    Apply(model, {"t:a", "r:78", "t:b", "clear", "r:1"});
    QCOMPARE(inserted, (QList<QPair<int, int>>{{0, 0}, {1, 78}, {79, 79}, {0, 0}}));
    QCOMPARE(resets, 1);
}

QTEST_APPLESS_MAIN(TestPacketList)
#include "tst_packetlist.moc"
