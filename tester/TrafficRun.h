// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace tester {

enum class Direction : std::uint8_t { Sent, Received };

// Rows a traffic table holds at most.
constexpr std::size_t TableRows = 1000;

// count records in order, record i at records + i * stride (stride 0
// repeats one record). A run with no records is counted but never listed:
// it stands for records that lie more than a table's worth back.
struct TrafficRun {
    const std::uint8_t *records;
    std::size_t count;
    std::size_t stride;
    Direction direction;
};

} // namespace tester
