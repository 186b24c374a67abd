// The hand-over from the receiver and senders to the window thread: order,
// merging of sent counts, the bound on waiting bytes, and the chunks that
// received datagrams live in going back to be used again.
#include "TrafficQueue.h"

#include <QTest>
#include <cstring>

using tester::ChunkPool;
using tester::TCanFrame;
using tester::TrafficQueue;
using Entry = TrafficQueue::Entry;

namespace {

// n datagrams of records records each, written side by side into chunk.
std::vector<TrafficQueue::Datagram> Datagrams(const ChunkPool::Chunk &chunk, int n, int records)
{
    std::vector<TrafficQueue::Datagram> datagrams;
    const std::size_t length = std::size_t(records) * tester::FrameSize;
    for (int i = 0; i < n; ++i) {
        std::uint8_t *at = chunk.get() + std::size_t(i) * length;
        std::memset(at, i + 1, length);
        datagrams.push_back({std::uint16_t(4000 + i % 2), at, length});
    }
    return datagrams;
}

TCanFrame Frame(std::uint8_t first)
{
    TCanFrame frame{};
    frame[0] = first;
    return frame;
}

} // namespace

class TestTrafficQueue : public QObject {
    Q_OBJECT
private slots:
    void keepsOrderAndWakesOncePerDrain();
    void sentCountsMergeWithinARun();
    void boundDropsFromTheFirstThatDoesNotFit();
    void chunksComeBackOnceTheWindowIsDone();
};

void TestTrafficQueue::keepsOrderAndWakesOncePerDrain()
{
    TrafficQueue queue(1 << 20);
    int wakes = 0;
    queue.SetWake([&] { ++wakes; });
    const ChunkPool::Chunk chunk = queue.NewChunk();
    const auto datagrams = Datagrams(chunk, 3, 2);
    QCOMPARE(queue.PushReceived(chunk, datagrams.data(), 2), std::size_t(52));
    queue.PushSent(1, 7, Frame(0xAA), 1, false);
    QCOMPARE(queue.PushReceived(chunk, datagrams.data() + 2, 1), std::size_t(26));
    QCOMPARE(wakes, 1);

    TrafficQueue::Batch batch;
    queue.TakeAll(batch);
    QCOMPARE(batch.entries.size(), std::size_t(4));
    const Entry::Kind kinds[] = {Entry::Received, Entry::Received, Entry::Sent, Entry::Received};
    const std::uint8_t firsts[] = {1, 2, 0xAA, 3};
    for (std::size_t i = 0; i < 4; ++i) {
        QCOMPARE(batch.entries[i].kind, kinds[i]);
        QCOMPARE(batch.At(batch.entries[i])[0], firsts[i]);
    }
    QCOMPARE(batch.entries[1].sourcePort, quint16(4001));
    QCOMPARE(batch.entries[3].records, 2u);

    queue.PushSendFailed(0, 7);
    QCOMPARE(wakes, 2);
    queue.TakeAll(batch);
    QCOMPARE(batch.entries.size(), std::size_t(1));
    QCOMPARE(batch.entries[0].kind, Entry::SendFailed);
}

void TestTrafficQueue::sentCountsMergeWithinARun()
{
    TrafficQueue queue(1 << 20);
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

void TestTrafficQueue::boundDropsFromTheFirstThatDoesNotFit()
{
    // Room for 5 records: a receiver that goes on while the window stalls
    // must neither queue more nor be told to keep room for what was dropped.
    TrafficQueue queue(5 * tester::FrameSize);
    const ChunkPool::Chunk chunk = queue.NewChunk();
    const auto datagrams = Datagrams(chunk, 4, 2);
    QCOMPARE(queue.PushReceived(chunk, datagrams.data(), 4), std::size_t(52));
    QCOMPARE(queue.DroppedRecords(), quint64(4));
    // Within one push, a smaller datagram that would still fit after a
    // dropped one is dropped too, so what is kept is always the front.
    std::memset(chunk.get() + 200, 9, 13);
    const TrafficQueue::Datagram one{4000, chunk.get() + 200, 13};
    const TrafficQueue::Datagram bigThenSmall[] = {datagrams[2], one};
    QCOMPARE(queue.PushReceived(chunk, bigThenSmall, 2), std::size_t(0));
    QCOMPARE(queue.DroppedRecords(), quint64(7));
    QCOMPARE(queue.PushReceived(chunk, &one, 1), std::size_t(13));

    TrafficQueue::Batch batch;
    queue.TakeAll(batch);
    QCOMPARE(batch.entries.size(), std::size_t(3));
    QCOMPARE(batch.At(batch.entries[2])[0], std::uint8_t(9));
    QCOMPARE(queue.PushReceived(chunk, datagrams.data() + 2, 2), std::size_t(52));
}

void TestTrafficQueue::chunksComeBackOnceTheWindowIsDone()
{
    TrafficQueue queue(1 << 20);
    TrafficQueue::Batch batch;
    const std::uint8_t *memory = nullptr;
    {
        const ChunkPool::Chunk chunk = queue.NewChunk();
        memory = chunk.get();
        const auto datagrams = Datagrams(chunk, 1, 1);
        queue.PushReceived(chunk, datagrams.data(), 1);
    }
    queue.TakeAll(batch);
    // The window still reads the datagram: its chunk is not given out again.
    const ChunkPool::Chunk other = queue.NewChunk();
    QVERIFY(other.get() != memory);
    QCOMPARE(batch.At(batch.entries[0])[0], std::uint8_t(1));
    // The next drain lets it go, and the next chunk asked for is that memory.
    queue.TakeAll(batch);
    QVERIFY(batch.entries.empty());
    QCOMPARE(queue.NewChunk().get(), memory);
}

QTEST_GUILESS_MAIN(TestTrafficQueue)
#include "tst_trafficqueue.moc"
