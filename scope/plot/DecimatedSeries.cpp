// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecimatedSeries.h"

#include "Decimation.h"

#include <algorithm>

namespace scope {
namespace {

std::int64_t ColumnStart(std::int64_t timeNs, std::int64_t columnNs)
{
    std::int64_t column = timeNs / columnNs;
    if (column * columnNs > timeNs)
        --column;
    return column * columnNs;
}

} // namespace

const std::vector<Point> &DecimatedSeries::Update(const SeriesStore &store, int id, std::int64_t fromNs,
                                                  std::int64_t toNs, std::int64_t width)
{
    const std::int64_t first = ColumnStart(fromNs, width);
    const std::int64_t lastColumn = ColumnStart(toNs, width);
    if (width != columnNs || first < beginNs || first > endNs) {
        columnNs = width;
        beginNs = endNs = first;
        done.clear();
    } else {
        // Columns left of the view go; those right of it (the view moved
        // back) too.
        const auto before = [](std::int64_t time) { return [time](const Point &p) { return p.timeNs < time; }; };
        done.erase(done.begin(), std::partition_point(done.begin(), done.end(), before(first)));
        beginNs = first;
        if (lastColumn < endNs) {
            done.erase(std::partition_point(done.begin(), done.end(), before(lastColumn)), done.end());
            endNs = lastColumn;
        }
    }
    // A column is final once the series has a point at or after its end:
    // later appends come at that time or after it.
    const std::optional<Point> last = store.Last(id);
    const std::int64_t finalEnd = last ? std::min(ColumnStart(last->timeNs, width), lastColumn) : endNs;
    if (finalEnd > endNs) {
        const std::vector<Point> more = Decimate(store.Points(id, endNs, finalEnd - 1), width);
        done.insert(done.end(), more.begin(), more.end());
        endNs = finalEnd;
    }
    drawn.clear();
    if (const std::optional<Point> before = store.At(id, first - 1))
        drawn.push_back(*before);
    drawn.insert(drawn.end(), done.begin(), done.end());
    const std::vector<Point> tail = Decimate(store.Points(id, endNs, toNs), width);
    drawn.insert(drawn.end(), tail.begin(), tail.end());
    if (const std::optional<Point> after = store.After(id, toNs))
        drawn.push_back(*after);
    return drawn;
}

} // namespace scope
