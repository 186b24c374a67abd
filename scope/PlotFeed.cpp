// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotFeed.h"

#include "ChannelIdentity.h"

#include <algorithm>

namespace scope {

SeriesInfo SeriesOf(const MessageState &state, int signal)
{
    const dbc::Signal &definition = state.message->signalList[std::size_t(signal)];
    SeriesInfo info;
    info.channel = state.channel;
    info.frameId = state.id;
    info.extended = state.extended;
    info.message = QString::fromStdString(state.message->name);
    info.signal = QString::fromStdString(definition.name);
    info.unit = QString::fromStdString(definition.unit);
    info.steps = (definition.valueType == dbc::ValueType::Integer && definition.integerScaling)
        || !definition.labels.empty();
    info.channelName = QLatin1String(protocol::ChannelName(state.channel));
    for (const auto &[raw, label] : definition.labels)
        info.labels[double(raw) * definition.factor + definition.offset] = label;
    return info;
}

bool PlotFeed::Empty() const
{
    return std::all_of(byRow.begin(), byRow.end(), [](const auto &plotted) { return plotted.empty(); });
}

void PlotFeed::Add(std::size_t row, int signal, int series)
{
    if (byRow.size() <= row)
        byRow.resize(row + 1);
    byRow[row].emplace_back(signal, series);
}

int PlotFeed::Remove(std::size_t row, int signal)
{
    if (row >= byRow.size())
        return 0;
    auto &plotted = byRow[row];
    const auto found = std::find_if(plotted.begin(), plotted.end(), [signal](const auto &entry) { return entry.first == signal; });
    if (found == plotted.end())
        return 0;
    const int series = found->second;
    plotted.erase(found);
    return series;
}

int PlotFeed::Series(std::size_t row, int signal) const
{
    if (row >= byRow.size())
        return 0;
    for (const auto &[plotted, series] : byRow[row])
        if (plotted == signal)
            return series;
    return 0;
}

} // namespace scope
