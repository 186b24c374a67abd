// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Point.h"

#include <QVector>
#include <cstdint>
#include <vector>

namespace scope {

// The polyline a series is drawn as, in the plot's coordinates: x in
// seconds after originNs, y the value, NaN where the line breaks for a gap.
struct DrawnLine {
    QVector<double> x;
    QVector<double> y;
};

// From decimated points. Steps hold each value until the next point (a gap
// included) and the last one until holdUntilNs, where that is later; lines
// join the points.
DrawnLine MakeDrawnLine(const std::vector<Point> &points, bool steps, std::int64_t originNs, std::int64_t holdUntilNs);

} // namespace scope
