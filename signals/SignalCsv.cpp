// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalCsv.h"

#include <cstdio>

namespace dbc {
namespace {

void AppendCsvField(std::string &out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

const char CsvHeader[] = "time,channel,identifier,message,signal,value,unit,label\r\n";

void AppendCsvRow(std::string &out, const CsvRow &row)
{
    AppendCsvField(out, row.time);
    out += ',';
    AppendCsvField(out, row.channel);
    out += ',';
    char identifier[12];
    const int length = std::snprintf(identifier, sizeof identifier, row.extended ? "%08X" : "%03X", unsigned(row.id));
    out.append(identifier, std::size_t(length));
    out += ',';
    AppendCsvField(out, row.message);
    out += ',';
    AppendCsvField(out, row.signal);
    out += ',';
    out += row.value;
    out += ',';
    AppendCsvField(out, row.unit);
    out += ',';
    AppendCsvField(out, row.label);
    out += "\r\n";
}

} // namespace dbc
