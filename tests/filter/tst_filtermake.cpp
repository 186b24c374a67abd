// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cover.h"
#include "Make.h"
#include "ParseIds.h"

#include <AcceptanceFilter.h>

#include <QRandomGenerator>
#include <QTest>
#include <optional>

using filter::IdRange;

Q_DECLARE_METATYPE(std::vector<IdRange>)
Q_DECLARE_METATYPE(std::optional<quint64>)

namespace {

std::vector<IdRange> Ranges(const QString &words, bool extended)
{
    std::vector<IdRange> ranges;
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ranges.push_back(filter::ParseIdRange(word, extended).value());
    return ranges;
}

protocol::BusFrame Frame(bool extended, bool remote, int dlc, quint32 id, quint32 bytes = 0)
{
    protocol::BusFrame frame;
    frame.extended = extended;
    frame.remote = remote;
    frame.dlc = std::uint8_t(dlc);
    frame.id = id;
    for (std::size_t i = 0; i < 4; ++i)
        frame.data[i] = std::uint8_t(bytes >> (8 * i));
    return frame;
}

// Whether the gateway's filter passes every kind of frame of the id:
// remote, and data frames of lengths 0, 1, 2 and 8 with random bytes.
bool PassesEveryFrame(const protocol::AcceptanceFilter &filter, bool extended, quint32 id, QRandomGenerator &random)
{
    return filter.Accepts(Frame(extended, true, 0, id)) && filter.Accepts(Frame(extended, false, 0, id))
        && filter.Accepts(Frame(extended, false, 1, id, random.generate()))
        && filter.Accepts(Frame(extended, false, 2, id, random.generate()))
        && filter.Accepts(Frame(extended, false, 8, id, random.generate()));
}

// How many extended identifiers the gateway's filter passes data frames of.
// A filter compares bit by bit, so what passes is every identifier whose top
// 16 bits pass with the bottom 13 of one that passes, combined with every
// bottom that passes with its top; that this is so is checked on a sample.
qint64 PassedExtendedIds(const protocol::AcceptanceFilter &filter, quint32 passing)
{
    constexpr quint32 Low = (1u << 13) - 1;
    std::vector<bool> tops(1u << 16);
    std::vector<bool> lows(Low + 1);
    qint64 topCount = 0;
    qint64 lowCount = 0;
    for (quint32 top = 0; top < tops.size(); ++top) {
        tops[top] = filter.Accepts(Frame(true, false, 0, top << 13 | (passing & Low)));
        topCount += tops[top];
    }
    for (quint32 low = 0; low <= Low; ++low) {
        lows[low] = filter.Accepts(Frame(true, false, 0, (passing & ~Low) | low));
        lowCount += lows[low];
    }
    QRandomGenerator random(3);
    for (int i = 0; i < 20000; ++i) {
        const quint32 id = random.generate() & 0x1FFFFFFF;
        if (filter.Accepts(Frame(true, false, 0, id)) != (tops[id >> 13] && lows[id & Low]))
            return -1;
    }
    return topCount * lowCount;
}

qint64 PassedStandardIds(const protocol::AcceptanceFilter &filter, QRandomGenerator &random)
{
    qint64 count = 0;
    for (quint32 id = 0; id < 2048; ++id) {
        const bool data = filter.Accepts(Frame(false, false, 8, id, random.generate()));
        if (data != filter.Accepts(Frame(false, true, 0, id)))
            return -1; // the remote bit or the data bytes take part
        count += data;
    }
    return count;
}

// The made settings pass every frame of every identifier asked for, and
// exactly as many others as they say.
QString Fault(const filter::MadeFilter &made, const std::vector<IdRange> &ranges, bool extended, quint64 asked)
{
    QRandomGenerator random(11);
    for (const IdRange &range : ranges) {
        const quint64 size = quint64(range.high) - range.low + 1;
        // Every identifier of a short range, the ends and a sample of a long one.
        std::vector<quint32> ids{range.low, range.high};
        for (quint64 i = 0; i < qMin<quint64>(size, 4096); ++i)
            ids.push_back(quint32(size <= 4096 ? range.low + i : range.low + random.bounded(quint32(size))));
        for (const quint32 id : ids)
            if (!PassesEveryFrame(made.filter, extended, id, random))
                return QStringLiteral("a frame of %1 does not pass").arg(id, 0, 16);
    }
    const qint64 passed = extended ? PassedExtendedIds(made.filter, ranges.front().low)
                                   : PassedStandardIds(made.filter, random);
    if (passed < 0)
        return QStringLiteral("the filter does not pass whole identifiers");
    if (quint64(passed) != asked + made.extra)
        return QStringLiteral("%1 identifiers pass, %2 asked for, %3 said to be extra")
            .arg(passed).arg(asked).arg(made.extra);
    return {};
}

// Random standard identifiers and short ranges.
std::vector<IdRange> RandomSet(QRandomGenerator &random, int items)
{
    std::vector<IdRange> ranges;
    for (int i = 0; i < items; ++i) {
        const quint32 low = random.bounded(2048u);
        const quint32 high = random.bounded(4) == 0 ? qMin(2047u, low + random.bounded(1u, 64u)) : low;
        ranges.push_back({low, high});
    }
    return ranges;
}

// The fewest identifiers two filters pass when each identifier or range
// asked for goes whole to one of them: every split, each filter the
// tightest over its members, found member by member.
quint64 BestSplit(const std::vector<IdRange> &ranges)
{
    const std::size_t n = ranges.size();
    quint64 best = ~quint64(0);
    for (quint32 split = 0; split < (1u << n); split += 2) {
        quint32 ands[2] = {0x7FF, 0x7FF};
        quint32 ors[2] = {0, 0};
        bool used[2] = {false, false};
        for (std::size_t i = 0; i < n; ++i) {
            const int side = split >> i & 1;
            used[side] = true;
            for (quint32 id = ranges[i].low; id <= ranges[i].high; ++id) {
                ands[side] &= id;
                ors[side] |= id;
            }
        }
        quint64 count = 0;
        for (quint32 id = 0; id < 2048; ++id) {
            bool passes = false;
            for (int side = 0; side < 2; ++side)
                passes = passes || (used[side] && (id & ~(ors[side] ^ ands[side])) == ands[side]);
            count += passes;
        }
        best = qMin(best, count);
    }
    return best;
}

} // namespace

class TestFilterMake : public QObject {
    Q_OBJECT
private slots:
    void passesWhatItSays_data();
    void passesWhatItSays();
    void bestOfEverySplit_data();
    void bestOfEverySplit();
    void text_data();
    void text();
};

void TestFilterMake::passesWhatItSays_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<std::vector<IdRange>>("ranges");
    // Identifiers passed beyond those asked for; none where the choice is
    // not the exact best (more items than an exact search takes).
    QTest::addColumn<std::optional<quint64>>("singleExtra");
    QTest::addColumn<std::optional<quint64>>("dualExtra");
    const auto row = [](const char *name, bool extended, const char *words, quint64 single, quint64 dual) {
        QTest::newRow(name) << extended << Ranges(QString::fromLatin1(words), extended)
                            << std::optional<quint64>(single) << std::optional<quint64>(dual);
    };
    row("one id", false, "123", 0, 0);
    row("two ids, one bit apart", false, "120 121", 0, 0);
    row("two ids far apart", false, "000 7FF", 2046, 0);
    row("three ids", false, "100 101 7FF", 1021, 0);
    row("an aligned range", false, "100-17F", 0, 0);
    row("a range across a boundary", false, "0FF-100", 510, 0);
    row("a range and an id", false, "100-13F 0x555", 191, 0);
    row("all of them", false, "0-7FF", 0, 0);
    row("overlapping ranges", false, "100-13F 120-14F 123", 48, 0);
    row("ext one id", true, "18DAF110", 0, 8191);
    row("ext two ids", true, "18DAF110 18DAF1F1", 14, 8190);
    row("ext far apart", true, "0 1FFFFFFF", 536870910, 16382);
    row("ext a range", true, "10000000-1000FFFF", 0, 0);
    row("ext a range across a boundary", true, "0FFFE000-10001FFF", 536870912 - 16384, 0);
    QRandomGenerator random(99);
    const std::optional<quint64> notChecked;
    for (const int items : {20, 40, 200})
        QTest::addRow("%d random items", items) << false << RandomSet(random, items) << notChecked << notChecked;
}

void TestFilterMake::passesWhatItSays()
{
    QFETCH(bool, extended);
    QFETCH(std::vector<IdRange>, ranges);
    QFETCH(std::optional<quint64>, singleExtra);
    QFETCH(std::optional<quint64>, dualExtra);
    const filter::MadeFilters made = filter::Make(ranges, extended);
    QVERIFY(!made.single.filter.dual);
    QVERIFY(made.dual.filter.dual);
    const QString single = Fault(made.single, ranges, extended, made.asked);
    QVERIFY2(single.isEmpty(), qPrintable(QStringLiteral("single: ") + single));
    const QString dual = Fault(made.dual, ranges, extended, made.asked);
    QVERIFY2(dual.isEmpty(), qPrintable(QStringLiteral("dual: ") + dual));
    if (!extended)
        QVERIFY(made.dual.extra <= made.single.extra);
    if (singleExtra)
        QCOMPARE(made.single.extra, *singleExtra);
    if (dualExtra)
        QCOMPARE(made.dual.extra, *dualExtra);
}

void TestFilterMake::bestOfEverySplit_data()
{
    QTest::addColumn<std::vector<IdRange>>("ranges");
    QTest::addColumn<bool>("idsOnly");
    QRandomGenerator random(2024);
    for (const int items : {2, 3, 5, 8, 12, 16}) {
        for (int round = 0; round < (items < 16 ? 3 : 1); ++round) {
            const std::vector<IdRange> ranges = RandomSet(random, items);
            const bool idsOnly = std::all_of(ranges.begin(), ranges.end(),
                                             [](const IdRange &r) { return r.low == r.high; });
            QTest::addRow("%d items, set %d", items, round) << ranges << idsOnly;
        }
    }
    std::vector<IdRange> ids;
    for (int i = 0; i < 16; ++i) {
        const quint32 id = random.bounded(2048u);
        ids.push_back({id, id});
    }
    QTest::newRow("16 ids") << ids << true;
}

// Up to 16 identifiers or ranges, dual mode passes no more than the best
// way of giving each of them whole to one filter, and exactly as many when
// they are single identifiers (a range may do better in parts).
void TestFilterMake::bestOfEverySplit()
{
    QFETCH(std::vector<IdRange>, ranges);
    QFETCH(bool, idsOnly);
    const filter::MadeFilters made = filter::Make(ranges, false);
    QVERIFY(made.dual.exact);
    const QString fault = Fault(made.dual, ranges, false, made.asked);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const quint64 best = BestSplit(ranges) - made.asked;
    if (idsOnly)
        QCOMPARE(made.dual.extra, best);
    else
        QVERIFY2(made.dual.extra <= best, qPrintable(QStringLiteral("%1 > %2").arg(made.dual.extra).arg(best)));
}

void TestFilterMake::text_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a range split between the filters")
        << false << QStringLiteral("0FF-100")
        << QStringLiteral("single mode: code 00000000, mask 3FFFFFFF\n"
           "  passes 0x000-0x1FF (512 ids); 510 other identifiers pass; data bytes are left free\n"
           "dual mode: code 1FE02000, mask 001F001F\n"
           "  filter 1 passes 0x0FF, filter 2 0x100; no other identifier passes\n");
    QTest::newRow("a range and an id")
        << false << QStringLiteral("100-13F 555")
        << QStringLiteral("single mode: code 20000000, mask 8FFFFFFF\n"
           "  passes 0x100-0x17F, 0x500-0x57F (256 ids); 191 other identifiers pass; data bytes are left free\n"
           "dual mode: code 2000AAA0, mask 07FF001F\n"
           "  filter 1 passes 0x100-0x13F (64 ids), filter 2 0x555; no other identifier passes\n");
    QTest::newRow("extended")
        << true << QStringLiteral("18DAF110")
        << QStringLiteral("single mode: code C6D78880, mask 00000007\n"
           "  passes 0x18DAF110; no other identifier passes\n"
           "dual mode: code C6D7C6D7, mask 00000000 (best effort)\n"
           "  both filters pass pattern 18DA[111x]xxx (8192 ids: 0x18DAE000-0x18DAFFFF); 8191 other "
           "identifiers pass\n"
           "(in a pattern x is any hex digit, and a digit in brackets is written bit by bit, x any bit)\n");
}

void TestFilterMake::text()
{
    QFETCH(bool, extended);
    QFETCH(QString, words);
    QFETCH(QString, expected);
    QCOMPARE(filter::MadeText(filter::Make(Ranges(words, extended), extended)), expected);
}

QTEST_GUILESS_MAIN(TestFilterMake)
#include "tst_filtermake.moc"
