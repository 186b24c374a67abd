// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wire.h"

#include <QTest>

using emulator::Wire;

namespace {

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

class TestWire : public QObject {
    Q_OBJECT
private slots:
    void saturatedWireDeliversAtItsRate();
    void idleWireStartsAtTheOffer();
    void fullQueueRefusesOnlyItsOwnNode();
};

// A wire offered far more than it carries: it holds the queue's worth, ends
// one frame per wire time, and refuses the rest.
void TestWire::saturatedWireDeliversAtItsRate()
{
    const std::int64_t wireNs = 135000;
    Wire wire(3, 256);
    int refused = 0;
    for (int i = 0; i < 1000; ++i)
        refused += !wire.Offer(Sent(0, 0, wireNs, quint32(i)));
    QCOMPARE(refused, 1000 - 256);
    QVERIFY(wire.Complete(wireNs - 1).empty());
    QCOMPARE(*wire.NextCompletion(), wireNs);
    const auto firstTen = wire.Complete(10 * wireNs);
    QCOMPARE(int(firstTen.size()), 10);
    QCOMPARE(firstTen.front().frame.id, 0u);
    QCOMPARE(firstTen.back().frame.id, 9u);
    QCOMPARE(*wire.NextCompletion(), 11 * wireNs);
    // Ten places came free, and no more.
    for (int i = 0; i < 10; ++i)
        QVERIFY(wire.Offer(Sent(0, 10 * wireNs, wireNs)));
    QVERIFY(!wire.Offer(Sent(0, 10 * wireNs, wireNs)));
    QCOMPARE(int(wire.Complete(1000 * wireNs).size()), 256);
    QVERIFY(!wire.NextCompletion());
}

void TestWire::idleWireStartsAtTheOffer()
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

void TestWire::fullQueueRefusesOnlyItsOwnNode()
{
    Wire wire(3, 2);
    QVERIFY(wire.Offer(Sent(0, 0, 100)));
    QVERIFY(wire.Offer(Sent(0, 0, 100)));
    QVERIFY(!wire.Offer(Sent(0, 0, 100)));
    QVERIFY(wire.Offer(Sent(1, 0, 100)));
    // In the order offered, each after the one before.
    const auto done = wire.Complete(300);
    QCOMPARE(int(done.size()), 3);
    QCOMPARE(done[2].from, 1);
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
