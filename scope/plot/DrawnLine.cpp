// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrawnLine.h"

namespace scope {

// Turns decimated points into the x and y of a polyline, adding a corner before each new value
// when steps are drawn. Values 1 at 0 s and 3 at 1 s, held until 2 s, give x 0, 1, 1, 2 and y 1,
// 1, 3, 3.
DrawnLine MakeDrawnLine(const std::vector<Point> &points, bool steps, std::int64_t originNs, std::int64_t holdUntilNs)
{
    DrawnLine line;
    line.x.reserve(qsizetype(points.size() * (steps ? 2 : 1) + 1));
    line.y.reserve(line.x.capacity());
    const auto seconds = [&](std::int64_t timeNs) { return double(timeNs - originNs) * 1e-9; };
    const double breakValue = std::numeric_limits<double>::quiet_NaN();
    const Point *previous = nullptr;
    for (const Point &point : points) {
        const double x = seconds(point.timeNs);
        if (steps && previous && !IsGap(*previous)) {
            line.x.push_back(x);
            line.y.push_back(previous->value);
        }
        line.x.push_back(x);
        line.y.push_back(IsGap(point) ? breakValue : point.value);
        previous = &point;
    }
    // Nothing is held after a trailing gap, so the line ends there.
    if (steps && previous && !IsGap(*previous) && holdUntilNs > previous->timeNs) {
        line.x.push_back(seconds(holdUntilNs));
        line.y.push_back(previous->value);
    }
    return line;
}

} // namespace scope
