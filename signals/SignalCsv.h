// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbc {

// The CSV of decoded signals (RFC 4180, UTF-8) that corvane-cli decode --csv
// writes and the plot window exports: one row for each value of a signal,
// under CsvHeader.
extern const char CsvHeader[];

struct CsvRow {
    std::string_view time;    // as a candump log writes it: "1702720000.123456"
    std::string_view channel; // the log's interface: "can0"
    std::uint32_t id = 0;
    bool extended = false;
    std::string_view message;
    std::string_view signal;
    std::string_view value; // FormatNumber's text; empty where the frame is too short
    std::string_view unit;
    std::string_view label; // the value table's name, or empty
};

// The row with its line end; fields quoted where they hold a comma, a quote
// or a line end; the identifier in hexadecimal as candump writes it.
void AppendCsvRow(std::string &out, const CsvRow &row);

} // namespace dbc
