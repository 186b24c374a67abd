// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Point.h"
#include "SeriesStore.h"

#include <cstdint>
#include <vector>

namespace scope {

// One series decimated for drawing, kept from one redraw to the next: the
// columns that can no longer change (every later point of the series comes
// after them) are decimated once, so that a scrolling view over minutes
// of points decimates only its newest columns.
class DecimatedSeries {
public:
    // Decimate(Points(fromNs, toNs)) in columns of columnNs, with the
    // nearest point outside each end.
    const std::vector<Point> &Update(const SeriesStore &store, int id, std::int64_t fromNs, std::int64_t toNs,
                                     std::int64_t columnNs);

private:
    std::int64_t columnNs = 0;
    std::int64_t beginNs = 0; // the first column kept
    std::int64_t endNs = 0;   // the end of the last column kept, a column's start
    std::vector<Point> done;  // the columns from beginNs to endNs
    std::vector<Point> drawn;
};

} // namespace scope
