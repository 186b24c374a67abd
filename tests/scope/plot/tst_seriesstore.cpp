// SPDX-License-Identifier: GPL-3.0-or-later
#include "SeriesStore.h"

#include <QtTest>

#include <random>

// The plotted signals' store: the last keep minutes held at full rate and
// no more, memory that stops growing on a long run, gaps that read back as
// gaps, and reads of time ranges and of the points beside a time that match
// a plain copy of the points.
class SeriesStoreTest : public QObject {
    Q_OBJECT

private slots:
    void keepsTheLastMinutesAtFullRate();
    void memoryStaysBoundedOnALongRun();
    void aShorterKeepDropsAtOnce();
    void aSeriesThatStopsGivesItsChunksBack();
    void gapsReadBackAsGaps();
    void rangesMatchACopyOfThePoints_data();
    void rangesMatchACopyOfThePoints();
    void timesNeverRunBackwards();
};

namespace {

constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Start = 1'702'720'000 * Second;

scope::SeriesInfo Info(const QString &name)
{
    scope::SeriesInfo info;
    info.message = QStringLiteral("Engine");
    info.signal = name;
    return info;
}

std::vector<scope::Point> Flatten(const scope::PointSpans &spans)
{
    std::vector<scope::Point> points;
    for (const scope::PointSpan &span : spans)
        points.insert(points.end(), span.begin, span.end);
    return points;
}

bool Same(const std::vector<scope::Point> &a, const std::vector<scope::Point> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) {
               return x.timeNs == y.timeNs && std::memcmp(&x.value, &y.value, sizeof x.value) == 0;
           });
}

} // namespace

void SeriesStoreTest::keepsTheLastMinutesAtFullRate()
{
    scope::SeriesStore store(std::chrono::minutes(1));
    const int id = store.Add(Info(QStringLiteral("Speed")));
    // Three minutes at 1,000 points a second.
    const std::int64_t step = Second / 1000;
    const int total = 180'000;
    for (int i = 0; i < total; ++i)
        store.Append(id, Start + i * step, i);
    const std::int64_t newest = Start + (total - 1) * step;
    QCOMPARE(*store.NewestNs(), newest);
    // Every point of the last minute, in order, with its value.
    const std::vector<scope::Point> lastMinute = Flatten(store.Points(id, newest - 60 * Second, newest));
    QCOMPARE(lastMinute.size(), std::size_t(60'001));
    for (std::size_t i = 0; i < lastMinute.size(); ++i)
        QCOMPARE(lastMinute[i].value, double(total - 60'001 + int(i)));
    // Older points go in whole chunks: at most one chunk more than a minute.
    const std::int64_t oldest = *store.OldestNs();
    QVERIFY(oldest <= newest - 60 * Second);
    QVERIFY(oldest > newest - 60 * Second - std::int64_t(scope::SeriesStore::ChunkPoints) * step);
    QCOMPARE(store.Count(id), Flatten(store.Points(id, oldest, newest)).size());
}

void SeriesStoreTest::memoryStaysBoundedOnALongRun()
{
    scope::SeriesStore store(std::chrono::minutes(1));
    std::vector<int> ids;
    for (int s = 0; s < 4; ++s)
        ids.push_back(store.Add(Info(QStringLiteral("Signal%1").arg(s))));
    const std::int64_t step = Second / 1000;
    std::size_t afterTwoMinutes = 0;
    std::size_t most = 0;
    // Twenty minutes of four signals at 1,000 points a second.
    for (std::int64_t i = 0; i < 20 * 60'000; ++i) {
        for (const int id : ids)
            store.Append(id, Start + i * step, double(i % 100));
        if (i == 2 * 60'000)
            afterTwoMinutes = store.Bytes();
        most = std::max(most, store.Bytes());
    }
    // A minute of one signal is 60,000 points of 16 bytes: 15 chunks, and
    // one being filled, one about to go and one spare.
    const std::size_t chunkBytes = scope::SeriesStore::ChunkPoints * sizeof(scope::Point);
    const std::size_t perSeries = (60'000 / scope::SeriesStore::ChunkPoints + 3) * chunkBytes;
    QVERIFY2(most <= ids.size() * perSeries * 11 / 10,
             qPrintable(QStringLiteral("%1 bytes held at most").arg(most)));
    QVERIFY2(store.Bytes() <= afterTwoMinutes,
             qPrintable(QStringLiteral("%1 bytes after 20 min, %2 after 2").arg(store.Bytes()).arg(afterTwoMinutes)));
}

void SeriesStoreTest::aShorterKeepDropsAtOnce()
{
    scope::SeriesStore store(std::chrono::minutes(5));
    const int id = store.Add(Info(QStringLiteral("Speed")));
    for (int i = 0; i < 5 * 60'000; ++i)
        store.Append(id, Start + i * (Second / 1000), i);
    const std::size_t before = store.Bytes();
    store.SetKeep(std::chrono::minutes(1));
    QVERIFY(store.Bytes() < before / 2);
    QVERIFY(*store.OldestNs() > *store.NewestNs() - 2 * 60 * Second);
}

void SeriesStoreTest::aSeriesThatStopsGivesItsChunksBack()
{
    scope::SeriesStore store(std::chrono::minutes(1));
    const int quiet = store.Add(Info(QStringLiteral("Quiet")));
    const int busy = store.Add(Info(QStringLiteral("Busy")));
    const std::int64_t step = Second / 1000;
    for (int i = 0; i < 60'000; ++i)
        store.Append(quiet, Start + i * step, 1);
    for (int i = 60'000; i < 200'000; ++i)
        store.Append(busy, Start + i * step, 2);
    // The quiet series keeps at most the chunk that holds its newest point.
    QVERIFY2(store.Count(quiet) <= scope::SeriesStore::ChunkPoints,
             qPrintable(QString::number(store.Count(quiet))));
    const std::size_t held = store.Bytes();
    store.Remove(busy);
    QVERIFY(store.Bytes() < held / 4);
    QVERIFY(!store.Has(busy));
    // Its id reads as empty, and takes nothing.
    store.Append(busy, Start + 300 * Second, 1);
    QCOMPARE(store.Count(busy), std::size_t(0));
    QVERIFY(store.Points(busy, Start, Start + 300 * Second).empty());
    QVERIFY(!store.At(busy, Start + 300 * Second) && !store.Last(busy));
    QVERIFY(store.Info(busy).signal.isEmpty());
}

void SeriesStoreTest::gapsReadBackAsGaps()
{
    scope::SeriesStore store;
    const int id = store.Add(Info(QStringLiteral("Muxed")));
    store.Append(id, Start, 1.5);
    store.AppendGap(id, Start + Second);
    store.Append(id, Start + 2 * Second, std::nan(""));
    store.Append(id, Start + 3 * Second, -std::numeric_limits<double>::quiet_NaN());
    store.Append(id, Start + 4 * Second, scope::GapValue());
    store.AppendMissing(id, Start + 5 * Second);
    const std::vector<scope::Point> points = Flatten(store.Points(id, Start, Start + 5 * Second));
    QCOMPARE(points.size(), std::size_t(6));
    QVERIFY(!scope::IsGap(points[0]));
    QVERIFY(scope::IsGap(points[1]));
    // A float signal's NaN, of any sign or payload, stays a value.
    QVERIFY(!scope::IsGap(points[2]) && std::isnan(points[2].value));
    QVERIFY(!scope::IsGap(points[3]) && std::isnan(points[3].value));
    QVERIFY(!scope::IsGap(points[4]) && std::isnan(points[4].value));
    // Too short a frame: drawn as a gap, known as missing.
    QVERIFY(scope::IsGap(points[5]) && scope::IsMissing(points[5]));
    QVERIFY(!scope::IsMissing(points[1]));
    QVERIFY(scope::IsGap(*store.At(id, Start + Second + 5)));
}

void SeriesStoreTest::rangesMatchACopyOfThePoints_data()
{
    // Nanoseconds after the first point. Three points share each even time
    // (2 ns apart); odd times fall between points; a chunk's 4,096 points
    // end inside the run of time 2,730.
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    const struct {
        const char *name;
        qint64 from, to;
    } ranges[] = {
        {"everything", -1, 9000},
        {"before all", -100, -1},
        {"after all", 9000, 9100},
        {"inside a chunk, between points", 101, 901},
        {"across chunks", 3000, 6000},
        {"from a time split over two chunks", 2730, 5460},
        {"to a time split over two chunks", 1000, 2730},
        {"no point inside", 5001, 5001},
    };
    for (const auto &range : ranges)
        QTest::newRow(range.name) << range.from << range.to;
}

void SeriesStoreTest::rangesMatchACopyOfThePoints()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    scope::SeriesStore store;
    const int id = store.Add(Info(QStringLiteral("Speed")));
    std::vector<scope::Point> copy;
    std::mt19937 random(29);
    for (int i = 0; i < 3 * 4096 + 17; ++i) {
        const std::int64_t time = Start + (i / 3) * 2;
        if (random() % 10 == 0) {
            store.AppendGap(id, time);
            copy.push_back({time, scope::GapValue()});
        } else {
            const double value = double(random() % 1000);
            store.Append(id, time, value);
            copy.push_back({time, value});
        }
    }
    const std::int64_t fromNs = Start + from;
    const std::int64_t toNs = Start + to;
    // The points inside, the last at or before fromNs, the first after toNs.
    std::vector<scope::Point> expected;
    std::optional<scope::Point> at, after;
    for (const scope::Point &point : copy) {
        if (point.timeNs >= fromNs && point.timeNs <= toNs)
            expected.push_back(point);
        if (point.timeNs <= fromNs)
            at = point;
        if (point.timeNs > toNs && !after)
            after = point;
    }
    QVERIFY(Same(Flatten(store.Points(id, fromNs, toNs)), expected));
    const auto same = [](std::optional<scope::Point> a, std::optional<scope::Point> b) {
        return a.has_value() == b.has_value() && (!a || Same({*a}, {*b}));
    };
    QVERIFY(same(store.At(id, fromNs), at));
    QVERIFY(same(store.After(id, toNs), after));
    QCOMPARE(store.Count(id), copy.size());
}

void SeriesStoreTest::timesNeverRunBackwards()
{
    scope::SeriesStore store;
    const int id = store.Add(Info(QStringLiteral("Speed")));
    store.Append(id, Start + 10, 1);
    store.Append(id, Start + 10, 2);
    store.Append(id, Start + 5, 3);
    const std::vector<scope::Point> points = Flatten(store.Points(id, Start, Start + 10));
    QCOMPARE(points.size(), std::size_t(3));
    QCOMPARE(points[2].timeNs, Start + 10);
    QCOMPARE(points[2].value, 3.0);
    QCOMPARE(store.At(id, Start + 10)->value, 3.0);
    QVERIFY(!store.At(id, Start + 9));
}

QTEST_GUILESS_MAIN(SeriesStoreTest)
#include "tst_seriesstore.moc"
