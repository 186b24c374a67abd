// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over from the receiver and senders to the window thread: order,
// merging, and that a table fed from the queue, which holds only the latest
// received records, ends exactly as if it had been given every record.
#include "TrafficQueue.h"
#include "TrafficTable.h"

#include <QTest>

using tester::Direction;
using protocol::TCanFrame;
using tester::TrafficModel;
using tester::TrafficQueue;
using tester::TrafficRun;
using Entry = TrafficQueue::Entry;

namespace {

// n extended data frames whose identifiers count up from first.
std::vector<std::uint8_t> Records(int n, int first)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < n; ++i) {
        const quint32 id = quint32(first + i);
        const std::uint8_t record[protocol::FrameSize] = {
            0x88, std::uint8_t(id >> 24), std::uint8_t(id >> 16), std::uint8_t(id >> 8),
            std::uint8_t(id), 1, 2, 3, 4, 5, 6, 7, 8};
        bytes.insert(bytes.end(), record, record + protocol::FrameSize);
    }
    return bytes;
}

TCanFrame Frame(std::uint8_t first)
{
    TCanFrame frame{};
    frame[0] = first;
    return frame;
}

// What a table shows, row by row: direction and identifier.
QStringList Rows(const TrafficModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 1).data().toString() + model.index(row, 2).data().toString();
    return rows;
}

} // namespace

class TestTrafficQueue : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderAndWakesOncePerDrain();
    void sentCountsMergeWithinARun();
    void tableFromQueueMatchesEveryRecord_data();
    void tableFromQueueMatchesEveryRecord();
};

void TestTrafficQueue::keepsOrderAndWakesOncePerDrain()
{
    TrafficQueue queue;
    int wakes = 0;
    queue.SetWake([&] { ++wakes; });
    const auto a = Records(2, 1);
    const auto b = Records(3, 10);
    const auto c = Records(1, 20);
    const TrafficQueue::Datagram first[] = {{0, a.data(), 2, 0}, {1, b.data(), 3, 0}, {0, c.data(), 1, 0}};
    queue.PushReceived(first, 3);
    queue.PushSent(1, 7, Frame(0xAA), 1, false);
    const TrafficQueue::Datagram second[] = {{1, c.data(), 1, 0}, {0, a.data(), 1, 0}};
    queue.PushReceived(second, 2);
    QCOMPARE(wakes, 1);

    TrafficQueue::Batch batch;
    queue.TakeAll(batch);
    // CAN0's three datagrams merge, as nothing else of CAN0 came between;
    // CAN1's received records after its sent one start an entry of their own.
    const Entry::Kind kinds[] = {Entry::Received, Entry::Received, Entry::Sent, Entry::Received};
    const int channels[] = {0, 1, 1, 1};
    const std::uint64_t records[] = {4, 3, 1, 1};
    QCOMPARE(batch.entries.size(), std::size_t(4));
    for (std::size_t i = 0; i < 4; ++i) {
        QCOMPARE(batch.entries[i].kind, kinds[i]);
        QCOMPARE(int(batch.entries[i].channel), channels[i]);
        QCOMPARE(batch.entries[i].records, records[i]);
    }
    std::vector<TrafficRun> runs;
    batch.List(batch.entries[0], runs);
    QCOMPARE(runs.size(), std::size_t(1));
    QCOMPARE(runs[0].count, std::size_t(4));
    QCOMPARE(runs[0].records[4], std::uint8_t(1));              // a's first
    QCOMPARE(runs[0].records[2 * 13 + 4], std::uint8_t(20));    // c
    QCOMPARE(runs[0].records[3 * 13 + 4], std::uint8_t(1));     // a's first again
    runs.clear();
    batch.List(batch.entries[3], runs);
    QCOMPARE(runs[0].records[4], std::uint8_t(20));
    runs.clear();
    batch.List(batch.entries[2], runs);
    QCOMPARE(runs[0].direction, Direction::Sent);
    QCOMPARE(runs[0].records[0], std::uint8_t(0xAA));

    queue.PushSendFailed(0, 7);
    QCOMPARE(wakes, 2);
    queue.TakeAll(batch);
    QCOMPARE(batch.entries.size(), std::size_t(1));
    QCOMPARE(batch.entries[0].kind, Entry::SendFailed);
}

void TestTrafficQueue::sentCountsMergeWithinARun()
{
    TrafficQueue queue;
    queue.PushSent(0, 1, Frame(1), 5, false);
    queue.PushSent(0, 1, Frame(1), 3, true);   // merges, ends the run
    queue.PushSent(0, 1, Frame(1), 2, false);  // after the end: new entry
    queue.PushSent(1, 1, Frame(1), 2, false);  // other channel
    queue.PushSent(1, 2, Frame(1), 2, false);  // other run
    queue.PushSent(1, 2, Frame(1), 0, true);   // an empty datagram is its own entry
    TrafficQueue::Batch batch;
    queue.TakeAll(batch);
    QCOMPARE(batch.entries.size(), std::size_t(5));
    QCOMPARE(batch.entries[0].records, 8u);
    QVERIFY(batch.entries[0].completesRun);
    QCOMPARE(batch.entries[4].records, 0u);
    QVERIFY(batch.entries[4].completesRun);
}

void TestTrafficQueue::tableFromQueueMatchesEveryRecord_data()
{
    // Each drain: CAN0 datagram sizes in records, and after which datagram
    // (index, or -1 for none) one frame is sent on CAN0. Datagrams reach the
    // queue perPush at a time, as one receive takes them; with bothChannels
    // each CAN0 datagram is followed by a CAN1 datagram of 1000 - size
    // records (at least one).
    QTest::addColumn<int>("heldBefore");
    QTest::addColumn<QList<QList<int>>>("drains");
    QTest::addColumn<int>("sentAfter");
    QTest::addColumn<int>("perPush");
    QTest::addColumn<bool>("bothChannels");
    const QList<QList<int>> mixed{{999, 1, 1000, 7, 1000, 13}, {1}, {600, 600}, QList<int>(3000, 3)};
    for (const int perPush : {1, 64}) {
        const auto name = [perPush](const char *text) {
            return QByteArray(text) + " / " + QByteArray::number(perPush) + " per receive";
        };
        QTest::newRow(name("single records, several tables' worth"))
            << 0 << QList<QList<int>>{QList<int>(9000, 1)} << -1 << perPush << false;
        // The tail closes up at the 8001st record and the table then needs
        // exactly a table's worth back.
        QTest::newRow(name("closing up just before a drain"))
            << 999 << QList<QList<int>>{QList<int>(8001, 1)} << -1 << perPush << false;
        QTest::newRow(name("exactly a table's worth"))
            << 0 << QList<QList<int>>{{1, 999}, {2, 998, 1000}} << -1 << perPush << false;
        QTest::newRow(name("full datagrams"))
            << 500 << QList<QList<int>>{QList<int>(20, 1000)} << -1 << perPush << false;
        QTest::newRow(name("mixed sizes across drains")) << 300 << mixed << -1 << perPush << false;
        QTest::newRow(name("mixed sizes, both channels")) << 300 << mixed << -1 << perPush << true;
        QTest::newRow(name("sent between floods"))
            << 0 << QList<QList<int>>{{1000, 999, 500, 1000, 1000, 2}} << 2 << perPush << true;
        QTest::newRow(name("sent before a short tail"))
            << 999 << QList<QList<int>>{{1000, 1000, 1000, 4}} << 2 << perPush << false;
        QTest::newRow(name("under a table's worth"))
            << 0 << QList<QList<int>>{{10, 20}, {30}} << 0 << perPush << true;
    }
}

void TestTrafficQueue::tableFromQueueMatchesEveryRecord()
{
    QFETCH(int, heldBefore);
    QFETCH(QList<QList<int>>, drains);
    QFETCH(int, sentAfter);
    QFETCH(int, perPush);
    QFETCH(bool, bothChannels);
    TrafficModel fromQueue[2];
    TrafficModel everyRecord[2];
    const auto start = Records(heldBefore, 0x100000);
    for (int channel = 0; channel < 2; ++channel)
        for (TrafficModel *model : {&fromQueue[channel], &everyRecord[channel]})
            model->Append({start.data(), std::size_t(heldBefore), 13, Direction::Received});

    TrafficQueue queue;
    TrafficQueue::Batch batch;
    const TCanFrame sent = Frame(0x80);
    int next = 0;
    for (const QList<int> &sizes : drains) {
        std::vector<TrafficRun> all[2];
        std::vector<std::vector<std::uint8_t>> records;
        records.reserve(std::size_t(sizes.size()) * 2);
        std::vector<TrafficQueue::Datagram> waiting;
        const auto push = [&] {
            queue.PushReceived(waiting.data(), waiting.size());
            waiting.clear();
        };
        const auto receive = [&](int channel, int count) {
            records.push_back(Records(count, next));
            next += count;
            waiting.push_back({channel, records.back().data(), std::size_t(count), 0});
            all[channel].push_back({records.back().data(), std::size_t(count), 13, Direction::Received});
            if (int(waiting.size()) == perPush)
                push();
        };
        std::uint64_t expected = 0;
        for (int i = 0; i < sizes.size(); ++i) {
            receive(0, sizes[i]);
            expected += std::uint64_t(sizes[i]);
            if (bothChannels) {
                receive(1, std::max(1, 1000 - sizes[i]));
                expected += std::uint64_t(std::max(1, 1000 - sizes[i]));
            }
            if (i == sentAfter) {
                push();
                queue.PushSent(0, 1, sent, 1, false);
                all[0].push_back({sent.data(), 1, 0, Direction::Sent});
            }
        }
        push();
        queue.TakeAll(batch);
        std::vector<TrafficRun> listed[2];
        std::uint64_t received = 0;
        for (const Entry &entry : batch.entries) {
            batch.List(entry, listed[entry.channel]);
            received += entry.kind == Entry::Received ? entry.records : 0;
        }
        QCOMPARE(received, expected);
        for (int channel = 0; channel < 2; ++channel) {
            fromQueue[channel].Append(listed[channel].data(), listed[channel].size());
            everyRecord[channel].Append(all[channel].data(), all[channel].size());
            QCOMPARE(Rows(fromQueue[channel]), Rows(everyRecord[channel]));
        }
    }
}

QTEST_GUILESS_MAIN(TestTrafficQueue)
#include "tst_trafficqueue.moc"
