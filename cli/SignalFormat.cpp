// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalFormat.h"

#include "NumberText.h"

#include <cmath>
#include <cstdio>

namespace cli {
namespace {

void AppendHex(std::string &out, const std::uint8_t *data, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
}

void AppendJsonString(std::string &out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Whether a value-table name can stand for its value in a text line: none
// that reads as a number, is empty, or holds a quote or a control character
// (a line end would split the line).
bool StandsAlone(std::string_view label)
{
    if (label.empty() || dbc::ReadNumber(label))
        return false;
    for (const char c : label)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// JSON has no NaN or infinity: a float signal that holds one is null.
void AppendJsonNumber(std::string &out, const dbc::PhysicalValue &value)
{
    if (!value.IsInteger() && !std::isfinite(value.real))
        out += "null";
    else
        out += dbc::FormatNumber(value);
}

} // namespace

void AppendText(std::string &out, std::string_view frameLine, const DecodedFrame &decoded)
{
    out += frameLine;
    if (decoded.message) {
        out += "  ";
        out += decoded.message->name;
        out += ':';
        for (const dbc::DecodedSignal &signal : decoded.signalValues) {
            out += ' ';
            out += signal.signal->name;
            out += '=';
            if (!signal.present) {
                out += '?';
                continue;
            }
            if (signal.label && StandsAlone(*signal.label)) {
                out += *signal.label;
                continue;
            }
            out += dbc::FormatNumber(signal.value);
            if (!signal.signal->unit.empty()) {
                out += ' ';
                out += signal.signal->unit;
            }
            // Any other name follows its value, quoted and escaped as in JSON.
            if (signal.label) {
                out += ' ';
                AppendJsonString(out, *signal.label);
            }
        }
    }
    out += '\n';
}

void AppendCsv(std::string &out, const DecodedFrame &decoded)
{
    if (!decoded.message)
        return;
    std::string value;
    for (const dbc::DecodedSignal &signal : decoded.signalValues) {
        value = signal.present ? dbc::FormatNumber(signal.value) : std::string();
        dbc::CsvRow row;
        row.time = decoded.time;
        row.channel = decoded.channel;
        row.id = decoded.frame.id;
        row.extended = decoded.frame.extended;
        row.message = decoded.message->name;
        row.signal = signal.signal->name;
        row.value = value;
        row.unit = signal.signal->unit;
        if (signal.present && signal.label)
            row.label = *signal.label;
        dbc::AppendCsvRow(out, row);
    }
}

void AppendJson(std::string &out, const DecodedFrame &decoded)
{
    out += "{\"time\":";
    // A number, though dump -t z pads its seconds with zeros (001.500000).
    std::string_view time = decoded.time;
    while (time.size() > 1 && time[0] == '0' && time[1] != '.')
        time.remove_prefix(1);
    out += time;
    out += ",\"channel\":";
    AppendJsonString(out, decoded.channel);
    out += ",\"id\":";
    out += std::to_string(decoded.frame.id);
    out += decoded.frame.extended ? ",\"extended\":true" : ",\"extended\":false";
    if (decoded.frame.remote)
        out += ",\"remote\":true";
    if (decoded.error)
        out += ",\"error\":true";
    using protocol::candump::FdData;
    if (decoded.fd) {
        out += ",\"fd\":true";
        if (decoded.fd->flags & FdData::BitRateSwitch)
            out += ",\"brs\":true";
        if (decoded.fd->flags & FdData::ErrorState)
            out += ",\"esi\":true";
    }
    out += ",\"data\":\"";
    if (decoded.fd)
        AppendHex(out, decoded.fd->data.data(), decoded.fd->length);
    else
        AppendHex(out, decoded.frame.data.data(), decoded.frame.DataBytes());
    out += '"';
    if (decoded.message) {
        out += ",\"message\":";
        AppendJsonString(out, decoded.message->name);
        out += ",\"signals\":{";
        bool first = true;
        std::string missing;
        for (const dbc::DecodedSignal &signal : decoded.signalValues) {
            if (!signal.present) {
                missing += missing.empty() ? "" : ",";
                AppendJsonString(missing, signal.signal->name);
                continue;
            }
            out += first ? "" : ",";
            first = false;
            AppendJsonString(out, signal.signal->name);
            out += ":{\"value\":";
            AppendJsonNumber(out, signal.value);
            if (!signal.signal->unit.empty()) {
                out += ",\"unit\":";
                AppendJsonString(out, signal.signal->unit);
            }
            if (signal.label) {
                out += ",\"label\":";
                AppendJsonString(out, *signal.label);
            }
            out += '}';
        }
        out += '}';
        if (!missing.empty())
            out += ",\"missing\":[" + missing + "]";
    }
    out += "}\n";
}

} // namespace cli
