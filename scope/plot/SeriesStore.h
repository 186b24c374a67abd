// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Point.h"

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace scope {

// What a plotted signal is: where its frames come from and how it is drawn.
struct SeriesInfo {
    int channel = 0;
    std::uint32_t frameId = 0;
    bool extended = false;
    QString message;
    QString signal;
    QString unit;
    bool steps = false; // integer or value-table signals: drawn as steps
    // The interface as a candump log names it ("can0"); empty: "can" and the
    // channel. It is the CSV export's channel column.
    QString channelName;
    // Value-table names by physical value, for the cursor and the CSV export.
    std::map<double, std::string> labels;

    QString ChannelName() const;
    const std::string *Label(double value) const;
};

// The signals being plotted, each with its last `keep` minutes at full rate.
// Used on the GUI thread only. Points are stored in fixed chunks: older
// chunks are dropped whole and reused, so that an append allocates nothing
// once the store has filled, and memory stays bounded by the keep window.
class SeriesStore {
public:
    explicit SeriesStore(std::chrono::minutes keep = std::chrono::minutes(10));
    ~SeriesStore();
    SeriesStore(const SeriesStore &) = delete;
    SeriesStore &operator=(const SeriesStore &) = delete;

    void SetKeep(std::chrono::minutes keep);
    std::chrono::minutes Keep() const { return keep; }

    // An id that is not (or no longer) in the store reads as an empty
    // series, and what is appended to it is dropped.
    int Add(const SeriesInfo &info);
    void Remove(int id);
    bool Has(int id) const;
    const SeriesInfo &Info(int id) const;
    std::vector<int> Ids() const;

    // Times per series are monotone (equal times allowed: the records of one
    // datagram share its arrival time); a time older than the series' last
    // is taken as the last, so that the order holds.
    void Append(int id, std::int64_t timeNs, double value);
    void AppendGap(int id, std::int64_t timeNs);
    // A frame too short for the signal: drawn as a gap, exported as a row
    // without a value, as decode --csv writes it.
    void AppendMissing(int id, std::int64_t timeNs);

    // The points with fromNs <= time <= toNs.
    PointSpans Points(int id, std::int64_t fromNs, std::int64_t toNs) const;
    // The last point at or before timeNs; the first after it (the points a
    // line comes in from and goes out to).
    std::optional<Point> At(int id, std::int64_t timeNs) const;
    std::optional<Point> After(int id, std::int64_t timeNs) const;
    std::optional<Point> Last(int id) const;
    std::size_t Count(int id) const;

    // The oldest and newest time of any series (none while empty).
    std::optional<std::int64_t> OldestNs() const;
    std::optional<std::int64_t> NewestNs() const;

    // Memory held for points: chunks in use and kept for reuse.
    std::size_t Bytes() const;

    static constexpr std::size_t ChunkPoints = 4096;

private:
    struct Chunk {
        Point points[ChunkPoints];
        std::size_t size = 0;
    };
    struct Series {
        SeriesInfo info;
        std::deque<std::unique_ptr<Chunk>> chunks;
        std::size_t count = 0;
    };

    void Push(int id, std::int64_t timeNs, double value);
    void Trim(Series &series);
    void TrimAll();
    std::unique_ptr<Chunk> TakeChunk();
    void Release(std::unique_ptr<Chunk> chunk);
    const Series &Find(int id) const;

    std::chrono::minutes keep;
    std::unordered_map<int, Series> series;
    std::vector<std::unique_ptr<Chunk>> spare;
    std::size_t chunksInUse = 0;
    std::int64_t newestNs = 0;
    bool empty = true;
    std::size_t appendsSinceTrim = 0;
    int nextId = 1;
};

} // namespace scope
