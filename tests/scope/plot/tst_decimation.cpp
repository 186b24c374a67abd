// SPDX-License-Identifier: GPL-3.0-or-later
#include "Decimation.h"

#include <QtTest>

#include <random>
#include <set>

// Decimation against a plain reference on random data: the same points
// kept, so that no spike disappears and every gap stays.
class DecimationTest : public QObject {
    Q_OBJECT

private slots:
    void keepsWhatTheReferenceKeeps_data();
    void keepsWhatTheReferenceKeeps();
    void aSpikeInAFullColumnStays();
    void columnsFitTheWidth_data();
    void columnsFitTheWidth();
};

namespace {

bool NotDrawn(const scope::Point &point)
{
    return scope::IsGap(point) || std::isnan(point.value);
}

// Index by index: the column of each point, the runs of values of one
// column between gaps, and of each run its first, first lowest, first
// highest and last; a gap unless the point before it was a gap in its
// column.
std::vector<scope::Point> Reference(const std::vector<scope::Point> &points, std::int64_t columnNs)
{
    const auto columnOf = [&](std::size_t i) {
        std::int64_t column = points[i].timeNs / columnNs;
        if (column * columnNs > points[i].timeNs)
            --column;
        return column;
    };
    std::set<std::size_t> kept;
    std::size_t i = 0;
    while (i < points.size()) {
        if (NotDrawn(points[i])) {
            if (i == 0 || !NotDrawn(points[i - 1]) || columnOf(i - 1) != columnOf(i))
                kept.insert(i);
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < points.size() && !NotDrawn(points[end]) && columnOf(end) == columnOf(i))
            ++end;
        std::size_t lowest = i, highest = i;
        for (std::size_t j = i; j < end; ++j) {
            if (points[j].value < points[lowest].value)
                lowest = j;
            if (points[j].value > points[highest].value)
                highest = j;
        }
        kept.insert({i, lowest, highest, end - 1});
        i = end;
    }
    std::vector<scope::Point> out;
    for (const std::size_t k : kept)
        out.push_back(NotDrawn(points[k]) ? scope::Point{points[k].timeNs, scope::GapValue()} : points[k]);
    return out;
}

bool Same(const std::vector<scope::Point> &a, const std::vector<scope::Point> &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) {
               return x.timeNs == y.timeNs && std::memcmp(&x.value, &y.value, sizeof x.value) == 0;
           });
}

// The points cut into spans of random lengths, as the store's chunks cut them.
scope::PointSpans Spans(const std::vector<scope::Point> &points, int pieces, std::mt19937 &random)
{
    scope::PointSpans spans;
    std::size_t at = 0;
    for (int p = 1; p < pieces && at < points.size(); ++p) {
        const std::size_t length = random() % (2 * points.size() / std::size_t(pieces) + 1);
        const std::size_t end = std::min(points.size(), at + length);
        spans.push_back({points.data() + at, points.data() + end});
        at = end;
    }
    spans.push_back({points.data() + at, points.data() + points.size()});
    return spans;
}

} // namespace

void DecimationTest::keepsWhatTheReferenceKeeps_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("startNs");
    QTest::addColumn<int>("maxStepNs");   // times advance by 0 to this
    QTest::addColumn<qint64>("columnNs");
    QTest::addColumn<int>("gapPercent");
    QTest::addColumn<int>("nanPercent");
    QTest::addColumn<int>("values");      // values drawn from 0..values-1: few values, many ties
    QTest::addColumn<int>("pieces");
    QTest::newRow("many points a column") << 20000 << qint64(1'702'720'000'000'000'000) << 1000 << qint64(100'000) << 0 << 0 << 1000000 << 1;
    QTest::newRow("fewer points than columns") << 500 << qint64(1'702'720'000'000'000'000) << 1'000'000 << qint64(1000) << 0 << 0 << 1000 << 1;
    QTest::newRow("many equal values") << 20000 << qint64(0) << 100 << qint64(5000) << 0 << 0 << 3 << 1;
    QTest::newRow("shared times") << 20000 << qint64(0) << 2 << qint64(50) << 0 << 0 << 100 << 1;
    QTest::newRow("gaps now and then") << 20000 << qint64(0) << 1000 << qint64(100'000) << 5 << 0 << 1000 << 1;
    QTest::newRow("mostly gaps") << 20000 << qint64(0) << 1000 << qint64(20'000) << 70 << 0 << 1000 << 1;
    QTest::newRow("not-a-number values") << 20000 << qint64(0) << 1000 << qint64(50'000) << 0 << 10 << 1000 << 1;
    QTest::newRow("times before the epoch") << 20000 << qint64(-10'000'000) << 1000 << qint64(30'000) << 5 << 0 << 1000 << 1;
    QTest::newRow("cut into chunks") << 20000 << qint64(0) << 1000 << qint64(70'000) << 5 << 1 << 1000 << 40;
    QTest::newRow("one column for all") << 5000 << qint64(0) << 10 << qint64(1'000'000'000) << 3 << 0 << 1000 << 7;
}

void DecimationTest::keepsWhatTheReferenceKeeps()
{
    QFETCH(int, count);
    QFETCH(qint64, startNs);
    QFETCH(int, maxStepNs);
    QFETCH(qint64, columnNs);
    QFETCH(int, gapPercent);
    QFETCH(int, nanPercent);
    QFETCH(int, values);
    QFETCH(int, pieces);
    const auto seed = std::uint32_t(qHash(QByteArray(QTest::currentDataTag())));
    std::mt19937 random(seed);
    std::vector<scope::Point> points;
    std::int64_t time = startNs;
    for (int i = 0; i < count; ++i) {
        time += std::int64_t(random() % std::uint32_t(maxStepNs + 1));
        const int kind = int(random() % 100);
        const double value = kind < gapPercent                ? scope::GapValue()
                             : kind < gapPercent + nanPercent ? std::nan("")
                                                              : double(random() % std::uint32_t(values)) - values / 2;
        points.push_back({time, value});
    }
    const std::vector<scope::Point> decimated = scope::Decimate(Spans(points, pieces, random), columnNs);
    const std::vector<scope::Point> expected = Reference(points, columnNs);
    QVERIFY2(Same(decimated, expected),
             qPrintable(QStringLiteral("%1 points kept, %2 expected").arg(decimated.size()).arg(expected.size())));
}

void DecimationTest::aSpikeInAFullColumnStays()
{
    // 10,000 points at 1 kHz in columns of 1 s: one point of 10 columns is a spike.
    std::vector<scope::Point> points;
    for (int i = 0; i < 10'000; ++i)
        points.push_back({std::int64_t(i) * 1'000'000, i == 4321 ? 99.0 : 1.0});
    const std::vector<scope::Point> decimated = scope::Decimate({{points.data(), points.data() + points.size()}}, 1'000'000'000);
    QVERIFY(decimated.size() <= 10 * 4);
    QVERIFY(std::any_of(decimated.begin(), decimated.end(),
                        [](const scope::Point &p) { return p.value == 99.0 && p.timeNs == 4'321'000'000; }));
}

void DecimationTest::columnsFitTheWidth_data()
{
    QTest::addColumn<qint64>("fromNs");
    QTest::addColumn<qint64>("toNs");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qint64>("columnNs");
    QTest::newRow("10 s over 1,000 px: 16.8 ms") << qint64(0) << qint64(10'000'000'000) << 1000 << qint64(1 << 24);
    QTest::newRow("a power of two itself") << qint64(0) << qint64(1 << 20) << 256 << qint64(1 << 12);
    QTest::newRow("a little shorter: the same") << qint64(0) << qint64((1 << 20) - 3000) << 256 << qint64(1 << 12);
    QTest::newRow("a little longer: twice") << qint64(0) << qint64((1 << 20) + 1) << 256 << qint64(1 << 13);
    QTest::newRow("a range shorter than its columns") << qint64(0) << qint64(10) << 1000 << qint64(1);
    QTest::newRow("no width") << qint64(0) << qint64(10) << 0 << qint64(16);
    QTest::newRow("an empty range") << qint64(7) << qint64(7) << 100 << qint64(1);
}

void DecimationTest::columnsFitTheWidth()
{
    QFETCH(qint64, fromNs);
    QFETCH(qint64, toNs);
    QFETCH(int, columns);
    QFETCH(qint64, columnNs);
    QCOMPARE(scope::ColumnNs(fromNs, toNs, columns), columnNs);
}

QTEST_GUILESS_MAIN(DecimationTest)
#include "tst_decimation.moc"
