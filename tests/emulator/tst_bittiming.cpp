/*
 * Checks the emulated bus's timing: how long a bit lasts for a pair of timing registers, how many
 * bits a frame takes at worst, and how a Wire uses the product of the two to deliver frames. Time
 * is a plain nanosecond number passed in by the tests, so nothing sleeps and each completion can
 * be checked to the nanosecond. A Wire takes frames through Offer, names the next end through
 * NextCompletion and hands out finished frames through Complete.
 */
#include "BitTiming.h"
#include "Wire.h"

#include <QTest>

using emulator::BitTiming;
using emulator::BusFrame;
using emulator::Wire;

namespace {

BusFrame Frame(bool extended, bool remote, int dlc)
{
    BusFrame frame;
    frame.extended = extended;
    frame.remote = remote;
    frame.dlc = std::uint8_t(dlc);
    // The id plays no part in the bit count; this one fits both frame formats.
    frame.id = 0x123;
    return frame;
}

// A transmission between nodes 0 and 1, the two values for which 1 - from names the other node.
Wire::Transmission Sent(int from, std::int64_t at, std::int64_t wireNs, quint32 id = 0)
{
    Wire::Transmission transmission;
    transmission.from = from;
    transmission.to = 1 - from;
    transmission.frame.id = id;
    transmission.offeredAt = at;
    transmission.wireNs = wireNs;
    return transmission;
}

} // namespace

class TestBitTiming : public QObject {
    Q_OBJECT
private slots:
    void bitRate_data();
    void bitRate();
    void frameBits_data();
    void frameBits();
    void wireTimeAtTheChannelsRate();
    void saturatedWireDeliversAtItsRate();
    void idleWireStartsAtTheOffer();
    void fullQueueRefusesOnlyItsOwnNode();
};

void TestBitTiming::bitRate_data()
{
    QTest::addColumn<int>("btr0");
    QTest::addColumn<int>("btr1");
    QTest::addColumn<qint64>("bitNs");
    // A bit lasts (BRP + 1) * 125 ns * (3 + TSEG1 + TSEG2), with BRP in BTR0's low six bits, TSEG1
    // in BTR1's low four and TSEG2 in the three above. For 00/14 that is 125 * (3 + 4 + 1) = 1000
    // ns.
    QTest::newRow("00/14 1000 kbit/s") << 0x00 << 0x14 << qint64(1000);
    QTest::newRow("00/1C 500 kbit/s") << 0x00 << 0x1C << qint64(2000);
    QTest::newRow("01/1C 250 kbit/s") << 0x01 << 0x1C << qint64(4000);
    QTest::newRow("03/1C 125 kbit/s") << 0x03 << 0x1C << qint64(8000);
    QTest::newRow("31/1C 10 kbit/s") << 0x31 << 0x1C << qint64(100000);
    // The top two bits of BTR0 and the top bit of BTR1 must be masked off, or they would stretch
    // the bit.
    QTest::newRow("SJW bits do not count") << 0xC0 << 0x14 << qint64(1000);
    QTest::newRow("SAM bit does not count") << 0x00 << 0x94 << qint64(1000);
    QTest::newRow("shortest bit: 3 quanta") << 0x00 << 0x00 << qint64(375);
    // 64 * 125 ns = 8000 ns a quantum, times 3 + 15 + 7 = 25 quanta.
    QTest::newRow("longest bit: BRP 64, 25 quanta") << 0x3F << 0x7F << qint64(200000);
}

void TestBitTiming::bitRate()
{
    QFETCH(int, btr0);
    QFETCH(int, btr1);
    QFETCH(qint64, bitNs);
    const BitTiming timing{std::uint8_t(btr0), std::uint8_t(btr1)};
    QCOMPARE(timing.BitTimeNs(), bitNs);
    // QCOMPARE compares doubles with a small tolerance, so rounding in the division does no harm.
    QCOMPARE(timing.BitRate(), 1e9 / double(bitNs));
}

void TestBitTiming::frameBits_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("dlc");
    QTest::addColumn<int>("bits");
    // Standard: 47 + 8n + (34 + 8n - 1) / 4; extended: 67 + 8n + (54 + 8n - 1) / 4.
    QTest::newRow("std 0 bytes") << false << false << 0 << 55;
    QTest::newRow("std 1 byte") << false << false << 1 << 65;
    // 47 + 64 + 97 / 4 = 111 + 24 = 135; the division drops the remainder.
    QTest::newRow("std 8 bytes") << false << false << 8 << 135;
    // DLC values above 8 are possible on the bus but still mean eight data bytes.
    QTest::newRow("std dlc 15 carries 8") << false << false << 15 << 135;
    // A remote frame sends its DLC but no data, so n is 0 whatever the DLC says.
    QTest::newRow("std remote dlc 8 carries none") << false << true << 8 << 55;
    QTest::newRow("ext 0 bytes") << true << false << 0 << 80;
    QTest::newRow("ext 8 bytes") << true << false << 8 << 160;
    QTest::newRow("ext remote") << true << true << 4 << 80;
}

void TestBitTiming::frameBits()
{
    QFETCH(bool, extended);
    QFETCH(bool, remote);
    QFETCH(int, dlc);
    QFETCH(int, bits);
    QCOMPARE(emulator::WorstCaseFrameBits(Frame(extended, remote, dlc)), bits);
}

void TestBitTiming::wireTimeAtTheChannelsRate()
{
    const BusFrame frame = Frame(false, false, 8);
    // 135 bits at 1000 ns each; the next line has 8000 ns bits, hence 1080000.
    QCOMPARE(emulator::WireTimeNs(frame, {0x00, 0x14}), qint64(135000));
    QCOMPARE(emulator::WireTimeNs(frame, {0x03, 0x1C}), qint64(1080000));
}

// A wire offered far more than it carries: it holds the queue's worth, ends
// one frame per wire time, and refuses the rest.
void TestBitTiming::saturatedWireDeliversAtItsRate()
{
    const std::int64_t wireNs = 135000;
    Wire wire(3, 256);
    int refused = 0;
    for (int i = 0; i < 1000; ++i)
        refused += !wire.Offer(Sent(0, 0, wireNs, quint32(i)));
    // The frame being sent counts towards the 256 places too, as nothing has completed yet.
    QCOMPARE(refused, 1000 - 256);
    // A frame is handed out from the exact end of its wire time, not a nanosecond sooner.
    QVERIFY(wire.Complete(wireNs - 1).empty());
    QCOMPARE(*wire.NextCompletion(), wireNs);
    const auto firstTen = wire.Complete(10 * wireNs);
    QCOMPARE(int(firstTen.size()), 10);
    QCOMPARE(firstTen.front().frame.id, 0u);
    QCOMPARE(firstTen.back().frame.id, 9u);
    // Frames run back to back, so the eleventh ends at 11 wire times although all were offered at
    // 0.
    QCOMPARE(*wire.NextCompletion(), 11 * wireNs);
    // Ten places came free, and no more.
    for (int i = 0; i < 10; ++i)
        QVERIFY(wire.Offer(Sent(0, 10 * wireNs, wireNs)));
    QVERIFY(!wire.Offer(Sent(0, 10 * wireNs, wireNs)));
    // 246 old frames and ten new ones remain; the last ends at 266 wire times, well before 1000.
    QCOMPARE(int(wire.Complete(1000 * wireNs).size()), 256);
    // An empty wire has no next completion, so the result must be tested before it is
    // dereferenced.
    QVERIFY(!wire.NextCompletion());
}

void TestBitTiming::idleWireStartsAtTheOffer()
{
    Wire wire(3, 4);
    QVERIFY(wire.Offer(Sent(0, 1000, 500)));
    QCOMPARE(int(wire.Complete(2000).size()), 1);
    // Idle since 1500: a frame offered at 5000 ends at 5500, not at 2000.
    QVERIFY(wire.Offer(Sent(1, 5000, 500)));
    QCOMPARE(*wire.NextCompletion(), std::int64_t(5500));
    QVERIFY(wire.Complete(5499).empty());
    const auto done = wire.Complete(5500);
    QCOMPARE(int(done.size()), 1);
    QCOMPARE(done[0].from, 1);
    QCOMPARE(done[0].to, 0);
}

void TestBitTiming::fullQueueRefusesOnlyItsOwnNode()
{
    Wire wire(3, 2);
    QVERIFY(wire.Offer(Sent(0, 0, 100)));
    // The second frame fills node 0's two places.
    QVERIFY(wire.Offer(Sent(0, 0, 100)));
    QVERIFY(!wire.Offer(Sent(0, 0, 100)));
    // Node 1 has places of its own, but shares the wire: its frame starts after node 0's two and
    // ends at 300.
    QVERIFY(wire.Offer(Sent(1, 0, 100)));
    // In the order offered, each after the one before.
    const auto done = wire.Complete(300);
    QCOMPARE(int(done.size()), 3);
    QCOMPARE(done[2].from, 1);
}

QTEST_GUILESS_MAIN(TestBitTiming)
#include "tst_bittiming.moc"
