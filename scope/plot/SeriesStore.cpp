// SPDX-License-Identifier: GPL-3.0-or-later
#include "SeriesStore.h"

#include "ChannelIdentity.h"

#include <algorithm>
#include <limits>

namespace scope {

QString SeriesInfo::ChannelName() const
{
    return channelName.isEmpty() ? QLatin1String(protocol::ChannelName(channel)) : channelName;
}

const std::string *SeriesInfo::Label(double value) const
{
    const auto it = labels.find(value);
    return it == labels.end() ? nullptr : &it->second;
}

namespace {

// Trimming every series now and then lets one that stopped receiving give
// its old chunks back as well.
constexpr std::size_t AppendsBetweenTrims = 4096;

} // namespace

SeriesStore::SeriesStore(std::chrono::minutes keep) : keep(keep) {}

SeriesStore::~SeriesStore() = default;

void SeriesStore::SetKeep(std::chrono::minutes minutes)
{
    keep = minutes;
    TrimAll();
}

int SeriesStore::Add(const SeriesInfo &info)
{
    const int id = nextId++;
    series[id].info = info;
    return id;
}

void SeriesStore::Remove(int id)
{
    const auto it = series.find(id);
    if (it == series.end())
        return;
    for (std::unique_ptr<Chunk> &chunk : it->second.chunks)
        Release(std::move(chunk));
    series.erase(it);
}

bool SeriesStore::Has(int id) const
{
    return series.count(id) != 0;
}

const SeriesInfo &SeriesStore::Info(int id) const
{
    return Find(id).info;
}

std::vector<int> SeriesStore::Ids() const
{
    std::vector<int> ids;
    ids.reserve(series.size());
    for (const auto &[id, entry] : series)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

const SeriesStore::Series &SeriesStore::Find(int id) const
{
    // A series removed while a plot or a timer still names it reads as empty.
    static const Series none;
    const auto it = series.find(id);
    return it == series.end() ? none : it->second;
}

void SeriesStore::Append(int id, std::int64_t timeNs, double value)
{
    // A float signal's NaN must not read as a gap.
    Push(id, timeNs, std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value);
}

void SeriesStore::AppendGap(int id, std::int64_t timeNs)
{
    Push(id, timeNs, GapValue());
}

void SeriesStore::AppendMissing(int id, std::int64_t timeNs)
{
    Push(id, timeNs, MissingValue());
}

void SeriesStore::Push(int id, std::int64_t timeNs, double value)
{
    const auto it = series.find(id);
    if (it == series.end())
        return;
    Series &target = it->second;
    if (!target.chunks.empty()) {
        const Chunk &last = *target.chunks.back();
        timeNs = std::max(timeNs, last.points[last.size - 1].timeNs);
    }
    if (target.chunks.empty() || target.chunks.back()->size == ChunkPoints)
        target.chunks.push_back(TakeChunk());
    Chunk &chunk = *target.chunks.back();
    chunk.points[chunk.size++] = Point{timeNs, value};
    ++target.count;
    if (empty || timeNs > newestNs)
        newestNs = timeNs;
    empty = false;
    Trim(target);
    if (++appendsSinceTrim >= AppendsBetweenTrims)
        TrimAll();
}

void SeriesStore::Trim(Series &target)
{
    const std::int64_t keepNs = std::chrono::duration_cast<std::chrono::nanoseconds>(keep).count();
    const std::int64_t oldest = newestNs - keepNs;
    // One comparison while nothing is due. The chunk being written stays
    // while it holds the series' newest point.
    while (target.chunks.size() > 1 || (!target.chunks.empty() && target.chunks.front()->size == ChunkPoints)) {
        const Chunk &front = *target.chunks.front();
        if (front.points[front.size - 1].timeNs >= oldest)
            break;
        target.count -= front.size;
        Release(std::move(target.chunks.front()));
        target.chunks.pop_front();
    }
}

void SeriesStore::TrimAll()
{
    appendsSinceTrim = 0;
    for (auto &[id, entry] : series)
        Trim(entry);
}

std::unique_ptr<SeriesStore::Chunk> SeriesStore::TakeChunk()
{
    ++chunksInUse;
    if (spare.empty())
        return std::make_unique<Chunk>();
    std::unique_ptr<Chunk> chunk = std::move(spare.back());
    spare.pop_back();
    chunk->size = 0;
    return chunk;
}

void SeriesStore::Release(std::unique_ptr<Chunk> chunk)
{
    --chunksInUse;
    // A trimmed series soon needs a chunk again: one spare for each series
    // saves the allocation; more would only hold memory a removed series let go.
    if (spare.size() < series.size() + 1)
        spare.push_back(std::move(chunk));
}

PointSpans SeriesStore::Points(int id, std::int64_t fromNs, std::int64_t toNs) const
{
    PointSpans spans;
    const auto &chunks = Find(id).chunks;
    if (fromNs > toNs)
        return spans;
    // The first chunk that reaches fromNs, then chunk by chunk up to toNs.
    auto chunk = std::partition_point(chunks.begin(), chunks.end(), [&](const auto &c) {
        return c->points[c->size - 1].timeNs < fromNs;
    });
    for (; chunk != chunks.end() && (*chunk)->points[0].timeNs <= toNs; ++chunk) {
        const Point *begin = (*chunk)->points;
        const Point *end = begin + (*chunk)->size;
        const Point *first = std::partition_point(begin, end, [&](const Point &p) { return p.timeNs < fromNs; });
        const Point *last = std::partition_point(first, end, [&](const Point &p) { return p.timeNs <= toNs; });
        if (first < last)
            spans.push_back(PointSpan{first, last});
    }
    return spans;
}

std::optional<Point> SeriesStore::At(int id, std::int64_t timeNs) const
{
    const auto &chunks = Find(id).chunks;
    // The chunk after the one that holds the point: the first that starts later.
    const auto next = std::partition_point(chunks.begin(), chunks.end(),
                                           [&](const auto &chunk) { return chunk->points[0].timeNs <= timeNs; });
    if (next == chunks.begin())
        return std::nullopt;
    const Chunk &chunk = **(next - 1);
    const Point *end = std::partition_point(chunk.points, chunk.points + chunk.size,
                                            [&](const Point &p) { return p.timeNs <= timeNs; });
    return *(end - 1);
}

std::optional<Point> SeriesStore::After(int id, std::int64_t timeNs) const
{
    const auto &chunks = Find(id).chunks;
    const auto holder = std::partition_point(chunks.begin(), chunks.end(), [&](const auto &chunk) {
        return chunk->points[chunk->size - 1].timeNs <= timeNs;
    });
    if (holder == chunks.end())
        return std::nullopt;
    const Chunk &chunk = **holder;
    return *std::partition_point(chunk.points, chunk.points + chunk.size,
                                 [&](const Point &p) { return p.timeNs <= timeNs; });
}

std::optional<Point> SeriesStore::Last(int id) const
{
    const auto &chunks = Find(id).chunks;
    if (chunks.empty())
        return std::nullopt;
    return chunks.back()->points[chunks.back()->size - 1];
}

std::size_t SeriesStore::Count(int id) const
{
    return Find(id).count;
}

std::optional<std::int64_t> SeriesStore::OldestNs() const
{
    std::optional<std::int64_t> oldest;
    for (const auto &[id, entry] : series)
        if (!entry.chunks.empty()) {
            const std::int64_t time = entry.chunks.front()->points[0].timeNs;
            oldest = oldest ? std::min(*oldest, time) : time;
        }
    return oldest;
}

std::optional<std::int64_t> SeriesStore::NewestNs() const
{
    if (empty)
        return std::nullopt;
    return newestNs;
}

std::size_t SeriesStore::Bytes() const
{
    return (chunksInUse + spare.size()) * sizeof(Chunk);
}

} // namespace scope
