// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SeriesStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scope {

// The series' points from fromNs to toNs as corvane-cli decode --csv writes
// decoded signals: its header, then one row per value, oldest first (the
// series in the order given where times are equal), times in seconds since
// the epoch to the microsecond as a candump log has them. A gap is no row,
// as decode writes no row for a signal its multiplexor did not select; a
// missing value is a row with an empty value.
std::string SeriesCsv(const SeriesStore &store, const std::vector<int> &ids, std::int64_t fromNs, std::int64_t toNs);

} // namespace scope
