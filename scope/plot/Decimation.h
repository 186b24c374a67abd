// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Point.h"

#include <cstdint>
#include <vector>

namespace scope {

// The nanoseconds a column of decimation spans, for a range [fromNs, toNs]
// drawn `columns` pixels wide: the smallest power of two no narrower than a
// pixel's share, so that a column covers one pixel or two (never less: that
// would only draw more lines into one pixel), and a view whose span changes
// a little (it scrolls while the oldest points are dropped) keeps its
// columns, and with them the columns decimated before.
std::int64_t ColumnNs(std::int64_t fromNs, std::int64_t toNs, int columns);

// The points thinned for drawing: time is cut into columns of columnNs,
// counted from the epoch (so that a column's points stay the same while the
// view scrolls), and of each run of values within a column only the first,
// the lowest, the highest and the last are kept, in their order; a spike
// stays, however short. A gap ends a run and is kept (one for consecutive
// gaps in a column), so that a gap stays a gap; a value that is not a number
// is drawn as a gap too. The lowest and highest are the first of equals.
std::vector<Point> Decimate(const PointSpans &points, std::int64_t columnNs);

} // namespace scope
