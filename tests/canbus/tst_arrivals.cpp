// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arrivals.h"
#include "CanFrame.h"

#include <QTest>
#include <vector>

// Records of datagrams kept in blocks on their way to a device: whatever
// their lengths, they come back whole, in order, with their times, across
// block ends and after the blocks were cleared and reused.
class TestArrivals : public QObject {
    Q_OBJECT

private slots:
    void datagramsComeBackWhole_data();
    void datagramsComeBackWhole();
    void clearedBlocksServeAgain();
};

namespace {

// The records of datagram number index, count of them, in bytes that tell
// every datagram and position apart.
std::vector<std::uint8_t> Records(int index, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count * protocol::FrameSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(index * 31 + int(i) * 7 + int(i >> 8));
    return bytes;
}

std::size_t CountOf(const QList<int> &counts, int index)
{
    return std::size_t(counts[index % counts.size()]);
}

void Fill(canbus::Arrivals &arrivals, int datagrams, const QList<int> &counts, int first = 0)
{
    for (int i = first; i < first + datagrams; ++i)
        arrivals.Append(Records(i, CountOf(counts, i)).data(), CountOf(counts, i), 1000 + i);
}

// Reads every datagram and compares it with what Fill appended.
void Check(const canbus::Arrivals &arrivals, int datagrams, const QList<int> &counts, int first = 0)
{
    canbus::Arrivals::Cursor cursor;
    canbus::Arrivals::Datagram datagram;
    for (int i = first; i < first + datagrams; ++i) {
        QVERIFY2(!arrivals.AtEnd(cursor), qPrintable(QString::number(i)));
        QVERIFY(arrivals.Next(cursor, datagram));
        QCOMPARE(datagram.count, CountOf(counts, i));
        QCOMPARE(datagram.receivedNs, std::int64_t(1000 + i));
        const std::vector<std::uint8_t> expected = Records(i, datagram.count);
        QVERIFY2(std::equal(expected.begin(), expected.end(), datagram.records), qPrintable(QString::number(i)));
    }
    QVERIFY(arrivals.AtEnd(cursor));
    QVERIFY(!arrivals.Next(cursor, datagram));
}

} // namespace

void TestArrivals::datagramsComeBackWhole_data()
{
    QTest::addColumn<int>("datagrams");
    QTest::addColumn<QList<int>>("counts"); // records of each datagram, in turn
    QTest::newRow("one record each, over several blocks") << 10000 << QList<int>{1};
    QTest::newRow("the longest, a few to a block") << 40 << QList<int>{1000};
    QTest::newRow("lengths that leave odd ends") << 500 << QList<int>{1, 999, 50, 1000, 7, 333};
}

void TestArrivals::datagramsComeBackWhole()
{
    QFETCH(int, datagrams);
    QFETCH(QList<int>, counts);
    canbus::Arrivals arrivals;
    QVERIFY(arrivals.empty());
    QVERIFY(arrivals.AtEnd({}));
    Fill(arrivals, datagrams, counts);
    QVERIFY(!arrivals.empty());
    Check(arrivals, datagrams, counts);
}

// A flood's blocks, cleared, take the next datagrams with nothing of the
// old left among them; a swap hands the datagrams over whole.
void TestArrivals::clearedBlocksServeAgain()
{
    const QList<int> counts{50, 1000, 3};
    canbus::Arrivals arrivals;
    Fill(arrivals, 3000, counts);
    arrivals.clear();
    QVERIFY(arrivals.empty());
    canbus::Arrivals::Cursor cursor;
    canbus::Arrivals::Datagram datagram;
    QVERIFY(!arrivals.Next(cursor, datagram));

    Fill(arrivals, 100, counts, 5000);
    canbus::Arrivals taken;
    taken.swap(arrivals);
    QVERIFY(arrivals.empty());
    Check(taken, 100, counts, 5000);
    Fill(arrivals, 10, counts, 9000);
    Check(arrivals, 10, counts, 9000);
}

QTEST_APPLESS_MAIN(TestArrivals)
#include "tst_arrivals.moc"
