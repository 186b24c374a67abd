// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitTiming.h"

#include <QTest>

namespace {

protocol::BusFrame Frame(bool extended, bool remote, int dlc)
{
    protocol::BusFrame frame;
    frame.extended = extended;
    frame.remote = remote;
    frame.dlc = std::uint8_t(dlc);
    frame.id = 0x123;
    return frame;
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
    void timingForBitRate_data();
    void timingForBitRate();
    void everyRateMadeIsExact();
};

void TestBitTiming::bitRate_data()
{
    QTest::addColumn<int>("btr0");
    QTest::addColumn<int>("btr1");
    QTest::addColumn<qint64>("bitNs");
    QTest::newRow("00/14 1000 kbit/s") << 0x00 << 0x14 << qint64(1000);
    QTest::newRow("00/1C 500 kbit/s") << 0x00 << 0x1C << qint64(2000);
    QTest::newRow("01/1C 250 kbit/s") << 0x01 << 0x1C << qint64(4000);
    QTest::newRow("03/1C 125 kbit/s") << 0x03 << 0x1C << qint64(8000);
    QTest::newRow("31/1C 10 kbit/s") << 0x31 << 0x1C << qint64(100000);
    QTest::newRow("SJW bits do not count") << 0xC0 << 0x14 << qint64(1000);
    QTest::newRow("SAM bit does not count") << 0x00 << 0x94 << qint64(1000);
    QTest::newRow("shortest bit: 3 quanta") << 0x00 << 0x00 << qint64(375);
    QTest::newRow("longest bit: BRP 64, 25 quanta") << 0x3F << 0x7F << qint64(200000);
}

void TestBitTiming::bitRate()
{
    QFETCH(int, btr0);
    QFETCH(int, btr1);
    QFETCH(qint64, bitNs);
    const protocol::BitTiming timing{std::uint8_t(btr0), std::uint8_t(btr1)};
    QCOMPARE(timing.BitTimeNs(), bitNs);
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
    QTest::newRow("std 8 bytes") << false << false << 8 << 135;
    QTest::newRow("std dlc 15 carries 8") << false << false << 15 << 135;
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
    QCOMPARE(protocol::WorstCaseFrameBits(Frame(extended, remote, dlc)), bits);
}

void TestBitTiming::wireTimeAtTheChannelsRate()
{
    const protocol::BusFrame frame = Frame(false, false, 8);
    QCOMPARE(protocol::WireTimeNs(frame, {0x00, 0x14}), qint64(135000));
    QCOMPARE(protocol::WireTimeNs(frame, {0x03, 0x1C}), qint64(1080000));
}

void TestBitTiming::timingForBitRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("btr0");
    QTest::addColumn<int>("btr1");
    // The customary register values, as controller data sheets list them.
    QTest::newRow("1000000") << 1000000 << 0x00 << 0x14;
    QTest::newRow("800000") << 800000 << 0x00 << 0x16;
    QTest::newRow("500000") << 500000 << 0x00 << 0x1C;
    QTest::newRow("250000") << 250000 << 0x01 << 0x1C;
    QTest::newRow("125000") << 125000 << 0x03 << 0x1C;
    QTest::newRow("100000") << 100000 << 0x04 << 0x1C;
    QTest::newRow("50000") << 50000 << 0x09 << 0x1C;
    QTest::newRow("20000") << 20000 << 0x18 << 0x1C;
    QTest::newRow("10000") << 10000 << 0x31 << 0x1C;
    QTest::newRow("5000") << 5000 << 0xBF << 0xFF;
    // Others: the most quanta a bit can have, sampled nearest 87.5 %.
    QTest::newRow("400000: 20 quanta") << 400000 << 0x00 << 0x2F;
    QTest::newRow("83333 is no whole rate") << 83333 << -1 << -1;
    QTest::newRow("2000000: too fast") << 2000000 << -1 << -1;
    QTest::newRow("1000001") << 1000001 << -1 << -1;
    QTest::newRow("3000: too slow") << 3000 << -1 << -1;
    QTest::newRow("0") << 0 << -1 << -1;
    QTest::newRow("negative") << -500000 << -1 << -1;
}

void TestBitTiming::timingForBitRate()
{
    QFETCH(int, rate);
    QFETCH(int, btr0);
    QFETCH(int, btr1);
    const std::optional<protocol::BitTiming> timing = protocol::TimingForBitRate(rate);
    QCOMPARE(timing.has_value(), btr0 >= 0);
    if (timing) {
        QCOMPARE(int(timing->btr0), btr0);
        QCOMPARE(int(timing->btr1), btr1);
    }
}

// Whatever the registers the function chooses, they make the rate asked for
// and nothing near it.
void TestBitTiming::everyRateMadeIsExact()
{
    int made = 0;
    for (int rate = 1000; rate <= 1100000; rate += 500) {
        const std::optional<protocol::BitTiming> timing = protocol::TimingForBitRate(rate);
        if (!timing)
            continue;
        ++made;
        QCOMPARE(timing->BitTimeNs() * rate, std::int64_t(1000000000));
    }
    QVERIFY(made > 20);
}

QTEST_GUILESS_MAIN(TestBitTiming)
#include "tst_bittiming.moc"
