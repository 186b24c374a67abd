// SPDX-License-Identifier: GPL-3.0-or-later
#include "SeriesCsv.h"

#include "Candump.h"
#include "PhysicalValue.h"
#include "SignalCsv.h"

#include <queue>

namespace scope {
namespace {

// "1702720000.123456": candump's stamp without its brackets and space.
std::string TimeText(std::int64_t timeNs)
{
    const std::int64_t micros = timeNs / 1000;
    char text[protocol::candump::MaxTimeChars];
    const std::size_t length = protocol::candump::WriteTime(text, std::uint64_t(micros / 1'000'000),
                                                            std::uint32_t(micros % 1'000'000), 10);
    return std::string(text + 1, length - 3);
}

// One series' place in the merge: its spans and where it has got to.
struct Cursor {
    PointSpans spans;
    std::size_t span = 0;
    const Point *at = nullptr;
    std::size_t order = 0;

    bool Done() const { return span == spans.size(); }
    void Start()
    {
        while (span < spans.size() && spans[span].begin == spans[span].end)
            ++span;
        if (!Done())
            at = spans[span].begin;
    }
    void Next()
    {
        if (++at == spans[span].end) {
            ++span;
            Start();
        }
    }
};

} // namespace

std::string SeriesCsv(const SeriesStore &store, const std::vector<int> &ids, std::int64_t fromNs, std::int64_t toNs)
{
    std::vector<Cursor> cursors(ids.size());
    // The texts of each series' fields, made once.
    struct Fields {
        std::string channel, message, signal, unit;
    };
    std::vector<Fields> fields(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        cursors[i].spans = store.Points(ids[i], fromNs, toNs);
        cursors[i].order = i;
        cursors[i].Start();
        const SeriesInfo &info = store.Info(ids[i]);
        fields[i] = {info.ChannelName().toStdString(), info.message.toStdString(), info.signal.toStdString(),
                     info.unit.toStdString()};
    }
    const auto later = [](const Cursor *a, const Cursor *b) {
        return a->at->timeNs != b->at->timeNs ? a->at->timeNs > b->at->timeNs : a->order > b->order;
    };
    std::priority_queue<Cursor *, std::vector<Cursor *>, decltype(later)> next(later);
    for (Cursor &cursor : cursors)
        if (!cursor.Done())
            next.push(&cursor);
    std::string out = dbc::CsvHeader;
    std::string time;
    std::int64_t timeOf = 0;
    bool haveTime = false;
    while (!next.empty()) {
        Cursor *cursor = next.top();
        next.pop();
        const Point point = *cursor->at;
        if (!IsGap(point) || IsMissing(point)) {
            if (!haveTime || point.timeNs != timeOf) {
                time = TimeText(point.timeNs);
                timeOf = point.timeNs;
                haveTime = true;
            }
            const std::size_t i = cursor->order;
            const SeriesInfo &info = store.Info(ids[i]);
            const std::string value = IsMissing(point) ? std::string() : dbc::FormatNumber(point.value);
            const std::string *label = IsMissing(point) ? nullptr : info.Label(point.value);
            dbc::CsvRow row;
            row.time = time;
            row.channel = fields[i].channel;
            row.id = info.frameId;
            row.extended = info.extended;
            row.message = fields[i].message;
            row.signal = fields[i].signal;
            row.value = value;
            row.unit = fields[i].unit;
            if (label)
                row.label = *label;
            dbc::AppendCsvRow(out, row);
        }
        cursor->Next();
        if (!cursor->Done())
            next.push(cursor);
    }
    return out;
}

} // namespace scope
