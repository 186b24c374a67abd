// SPDX-License-Identifier: GPL-3.0-or-later
#include "Decimation.h"

#include <algorithm>

namespace scope {
namespace {

// Thins a series for drawing by cutting time into columns of equal width. Decimate walks the spans
// once, and one Run gathers values until the column changes or a gap comes, then writes out the
// few points that shape the line. Column numbers are rounded down, not toward zero, so that the
// columns on both sides of time 0 stay equally wide: -1 / 4 gives column -1, not 0.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b)
{
    const std::int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// The run of values being gathered in one column: its first, lowest,
// highest and last points with their positions, to keep their order.
class Run {
public:
    bool Empty() const { return count == 0; }

    // A NaN has to be kept out by the caller: as the first value it would make both comparisons
    // false from then on, and the extremes would never move.
    void Add(const Point &point, std::size_t position)
    {
        if (count++ == 0) {
            first = lowest = highest = Kept{point, position};
        } else {
            if (point.value < lowest.point.value)
                lowest = Kept{point, position};
            if (point.value > highest.point.value)
                highest = Kept{point, position};
        }
        last = Kept{point, position};
    }

    void Emit(std::vector<Point> &out)
    {
        // The four can coincide, so a position is written once: one value gives one point, and 5,
        // 6, 7 give only 5 and 7.
        Kept kept[] = {first, lowest, highest, last};
        std::sort(std::begin(kept), std::end(kept),
                  [](const Kept &a, const Kept &b) { return a.position < b.position; });
        for (std::size_t i = 0; i < std::size(kept); ++i)
            if (i == 0 || kept[i].position != kept[i - 1].position)
                out.push_back(kept[i].point);
        count = 0;
    }

private:
    struct Kept {
        Point point;
        std::size_t position = 0;
    };
    Kept first, lowest, highest, last;
    std::size_t count = 0;
};

} // namespace

std::int64_t ColumnNs(std::int64_t fromNs, std::int64_t toNs, int columns)
{
    const std::int64_t count = std::max(columns, 1);
    // Rounded up: 1001 ns over 200 columns is a share of 6, which makes the width 8. An empty or
    // reversed range counts as 1 ns.
    const std::int64_t share = (std::max<std::int64_t>(toNs - fromNs, 1) + count - 1) / count;
    std::int64_t width = 1;
    while (width < share)
        width *= 2;
    return width;
}

std::vector<Point> Decimate(const PointSpans &points, std::int64_t columnNs)
{
    std::vector<Point> out;
    Run run;
    std::int64_t column = 0;
    // The column of the last gap kept, while nothing followed it.
    bool gapLast = false;
    std::int64_t gapColumn = 0;
    std::size_t position = 0;
    for (const PointSpan &span : points) {
        for (const Point *at = span.begin; at != span.end; ++at, ++position) {
            const std::int64_t pointColumn = FloorDivide(at->timeNs, columnNs);
            if (!run.Empty() && pointColumn != column)
                run.Emit(out);
            column = pointColumn;
            if (IsGap(*at) || std::isnan(at->value)) {
                if (!run.Empty())
                    run.Emit(out);
                else if (gapLast && gapColumn == pointColumn)
                    continue;
                out.push_back(Point{at->timeNs, GapValue()});
                gapLast = true;
                gapColumn = pointColumn;
                continue;
            }
            gapLast = false;
            run.Add(*at, position);
        }
    }
    if (!run.Empty())
        run.Emit(out);
    return out;
}

} // namespace scope
