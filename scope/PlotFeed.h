// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageTable.h"
#include "SeriesStore.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace scope {

// What a plotted signal is, from its message's row.
SeriesInfo SeriesOf(const MessageState &state, int signal);

// Which signals of which message rows are plotted, and into which series:
// each frame of such a row appends its signals' values, a gap where the
// multiplexor did not select one, a missing value where the frame was too
// short for it (as decode --csv writes a row without a value).
class PlotFeed {
public:
    void Add(std::size_t row, int signal, int series);
    // The series of the row's signal, which is plotted no more; 0 for none.
    int Remove(std::size_t row, int signal);
    // The series of the row's signal; 0 for none.
    int Series(std::size_t row, int signal) const;
    void Clear() { byRow.clear(); }
    bool Empty() const;

    // After table.Add(frame) gave row: sink takes Append(series, timeNs,
    // value), AppendGap(series, timeNs) and AppendMissing(series, timeNs).
    template <class Sink>
    void Feed(Sink &sink, std::size_t row, std::int64_t timeNs, const MessageState &state,
              const std::vector<dbc::DecodedSignal> &decoded) const;

private:
    std::vector<std::vector<std::pair<int, int>>> byRow; // (signal, series) of each row
};

template <class Sink>
void PlotFeed::Feed(Sink &sink, std::size_t row, std::int64_t timeNs, const MessageState &state,
                    const std::vector<dbc::DecodedSignal> &decoded) const
{
    if (row >= byRow.size() || !state.message)
        return;
    // The table has just set each signal's state from decoded: read it by
    // the signal's index rather than search decoded for every plotted one.
    for (const auto &[signal, series] : byRow[row]) {
        const SignalState &now = state.signalStates[std::size_t(signal)];
        if (decoded.empty() || !now.inLatest)
            sink.AppendGap(series, timeNs);
        else if (!now.present)
            sink.AppendMissing(series, timeNs);
        else
            sink.Append(series, timeNs, now.value.AsDouble());
    }
}

} // namespace scope
