// SPDX-License-Identifier: GPL-3.0-or-later
#include "Claims.h"

#include <QJsonArray>

namespace filtertest {
namespace {

IdClaim ReadIds(const QJsonObject &json, bool standard)
{
    IdClaim claim;
    claim.count = json.value(QStringLiteral("count")).toInteger();
    for (const QJsonValue &pattern : json.value(QStringLiteral("patterns")).toArray())
        claim.patterns.emplace_back(quint32(pattern[QStringLiteral("value")].toInteger()),
                                    quint32(pattern[QStringLiteral("free")].toInteger()));
    claim.rangesListed = json.contains(QStringLiteral("ranges"));
    for (const QJsonValue &range : json.value(QStringLiteral("ranges")).toArray()) {
        const auto low = quint32(range[0].toInteger());
        const auto high = quint32(range[1].toInteger());
        claim.ranges.emplace_back(low, high);
        if (standard)
            for (quint32 id = low; id <= high && id < filter::StandardIdCount; ++id)
                claim.standard.set(id);
    }
    return claim;
}

std::optional<ByteClaim> ReadByte(const QJsonValue &json)
{
    if (json.isNull() || json.isUndefined())
        return std::nullopt;
    return ByteClaim{json[QStringLiteral("value")].toInt(), json[QStringLiteral("free")].toInt()};
}

RuleClaim ReadRule(const QJsonObject &json, bool standard)
{
    return {ReadIds(json.value(QStringLiteral("ids")).toObject(), standard),
            json.value(QStringLiteral("data")).toBool(), json.value(QStringLiteral("remote")).toBool(),
            ReadByte(json.value(QStringLiteral("firstByte"))),
            ReadByte(json.value(QStringLiteral("secondByte")))};
}

bool RulePasses(const RuleClaim &rule, bool standard, const protocol::BusFrame &frame)
{
    const bool known = standard ? rule.ids.standard.test(frame.id) : rule.ids.PatternsHold(frame.id);
    if (!known || !(frame.remote ? rule.remote : rule.data))
        return false;
    const int bytes = frame.DataBytes();
    if (bytes >= 1 && rule.first && !rule.first->Passes(frame.data[0]))
        return false;
    return !(bytes >= 2 && rule.second && !rule.second->Passes(frame.data[1]));
}

} // namespace

bool IdClaim::PatternsHold(quint32 id) const
{
    for (const auto &[value, free] : patterns)
        if ((id & ~free) == value)
            return true;
    return false;
}

bool IdClaim::RangesHold(quint32 id) const
{
    for (const auto &[low, high] : ranges)
        if (id >= low && id <= high)
            return true;
    return false;
}

Claims ReadClaims(const QJsonObject &json)
{
    Claims claims;
    claims.dual = json.value(QStringLiteral("mode")).toString() == QLatin1String("dual");
    for (const QJsonValue &filter : json.value(QStringLiteral("filters")).toArray())
        claims.filters.push_back({ReadRule(filter[QStringLiteral("standard")].toObject(), true),
                                  ReadRule(filter[QStringLiteral("extended")].toObject(), false)});
    const QJsonObject together = json.value(QStringLiteral("together")).toObject();
    const QJsonObject standard = together.value(QStringLiteral("standard")).toObject();
    claims.together = {ReadIds(standard.value(QStringLiteral("ids")).toObject(), true),
                       ReadIds(standard.value(QStringLiteral("anyData")).toObject(), true),
                       ReadIds(standard.value(QStringLiteral("checkedData")).toObject(), true),
                       ReadIds(standard.value(QStringLiteral("remote")).toObject(), true),
                       ReadIds(together.value(QStringLiteral("extended"))[QStringLiteral("ids")].toObject(), false)};
    return claims;
}

bool Claims::Pass(const protocol::BusFrame &frame) const
{
    for (const FilterClaim &filter : filters)
        if (RulePasses(frame.extended ? filter.extended : filter.standard, !frame.extended, frame))
            return true;
    return false;
}

} // namespace filtertest
