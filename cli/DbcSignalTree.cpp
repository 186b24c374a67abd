// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcSignalTree.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace cli {
namespace {

using Lines = std::vector<std::string>;

void AddIndented(Lines &lines, const Lines &more, bool last)
{
    for (const std::string &line : more)
        lines.push_back((last ? "    " : "|   ") + line);
}

bool Before(const dbc::MuxRange &a, const dbc::MuxRange &b)
{
    return a.low != b.low ? a.low < b.low : a.high < b.high;
}

bool Same(const dbc::MuxRange &a, const dbc::MuxRange &b) { return a.low == b.low && a.high == b.high; }

// "2", "4..7", or the value's label and the value: "Running (1)".
std::string ValueText(const dbc::Signal &multiplexor, const dbc::MuxRange &range)
{
    if (range.low != range.high)
        return std::to_string(range.low) + ".." + std::to_string(range.high);
    const std::string number = std::to_string(range.low);
    const std::string *label = range.low <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? multiplexor.Label(std::int64_t(range.low)) : nullptr;
    return label ? *label + " (" + number + ")" : number;
}

Lines Level(const dbc::Message &message, int multiplexor, const dbc::MuxRange *value);

// The values a multiplexor switches on, each with the signals it selects.
Lines Branches(const dbc::Message &message, int multiplexor)
{
    std::vector<dbc::MuxRange> values;
    for (const dbc::Signal &signal : message.signalList)
        if (signal.multiplexor == multiplexor)
            values.insert(values.end(), signal.multiplexValues.begin(), signal.multiplexValues.end());
    std::sort(values.begin(), values.end(), Before);
    values.erase(std::unique(values.begin(), values.end(), Same), values.end());
    Lines lines;
    for (std::size_t i = 0; i < values.size(); ++i) {
        lines.push_back("+-- " + ValueText(message.signalList[std::size_t(multiplexor)], values[i]));
        AddIndented(lines, Level(message, multiplexor, &values[i]), i + 1 == values.size());
    }
    return lines;
}

// The signals that a multiplexor's value selects, or with none given, those
// always there.
Lines Level(const dbc::Message &message, int multiplexor, const dbc::MuxRange *value)
{
    std::vector<int> members;
    for (std::size_t i = 0; i < message.signalList.size(); ++i) {
        const dbc::Signal &signal = message.signalList[i];
        if (signal.multiplexor == multiplexor &&
            (!value || std::any_of(signal.multiplexValues.begin(), signal.multiplexValues.end(),
                                   [value](const dbc::MuxRange &range) { return Same(range, *value); })))
            members.push_back(int(i));
    }
    Lines lines;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const dbc::Signal &signal = message.signalList[std::size_t(members[i])];
        lines.push_back("+-- " + signal.name);
        if (signal.isMultiplexor)
            AddIndented(lines, Branches(message, members[i]), i + 1 == members.size());
    }
    return lines;
}

} // namespace

std::string SignalTreeText(const dbc::Message &message)
{
    std::string text = "-- {root}\n";
    for (const std::string &line : Level(message, -1, nullptr))
        text += "   " + line + "\n";
    return text;
}

} // namespace cli
