// SPDX-License-Identifier: GPL-3.0-or-later
#include "Explanation.h"
#include "IdText.h"

#include <QJsonArray>

namespace filter {
namespace {

QJsonObject SummaryJson(const IdSummary &summary)
{
    QJsonArray patterns;
    for (const IdPattern &pattern : summary.patterns)
        patterns.append(QJsonObject{{QStringLiteral("pattern"), pattern.Text()},
                                    {QStringLiteral("value"), qint64(pattern.value)},
                                    {QStringLiteral("free"), qint64(pattern.free)}});
    QJsonObject json{{QStringLiteral("count"), qint64(summary.count)},
                     {QStringLiteral("text"), SummaryText(summary)},
                     {QStringLiteral("patterns"), patterns}};
    if (summary.rangesComplete) {
        QJsonArray ranges;
        for (const IdRange &range : summary.ranges)
            ranges.append(QJsonArray{qint64(range.low), qint64(range.high)});
        json.insert(QStringLiteral("ranges"), ranges);
    }
    return json;
}

QJsonValue ByteJson(const ByteCheck &check)
{
    if (!check.Checked())
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("value"), check.value}, {QStringLiteral("free"), check.free}};
}

void AddFrames(QJsonObject &json, Frames frames)
{
    json.insert(QStringLiteral("data"), frames != Frames::RemoteOnly);
    json.insert(QStringLiteral("remote"), frames != Frames::DataOnly);
}

QJsonObject RuleJson(const FilterRule &rule, bool dual)
{
    QJsonObject standard{{QStringLiteral("ids"), SummaryJson(Summarize({rule.standard.ids}))},
                         {QStringLiteral("firstByte"), ByteJson(rule.standard.first)}};
    if (!dual)
        standard.insert(QStringLiteral("secondByte"), ByteJson(rule.standard.second));
    AddFrames(standard, rule.standard.frames);
    QJsonObject extended{{QStringLiteral("ids"), SummaryJson(Summarize({rule.extended.ids}))}};
    AddFrames(extended, rule.extended.frames);
    return {{QStringLiteral("standard"), standard}, {QStringLiteral("extended"), extended}};
}

QJsonObject TogetherJson(const Explanation &explanation)
{
    const StandardTogether &standard = explanation.standard;
    const StandardIds any = standard.anyData | standard.checkedData | standard.remote;
    const QJsonObject standardJson{
        {QStringLiteral("ids"), SummaryJson(Summarize(any))},
        {QStringLiteral("anyData"), SummaryJson(Summarize(standard.anyData))},
        {QStringLiteral("checkedData"), SummaryJson(Summarize(standard.checkedData))},
        {QStringLiteral("remote"), SummaryJson(Summarize(standard.remote))}};
    return {{QStringLiteral("standard"), standardJson},
            {QStringLiteral("extended"), QJsonObject{{QStringLiteral("ids"), SummaryJson(explanation.extended)}}}};
}

} // namespace

QJsonObject ExplanationJson(const Explanation &explanation)
{
    const protocol::AcceptanceFilter &filter = explanation.filter;
    QJsonArray filters;
    for (const FilterRule &rule : explanation.filters)
        filters.append(RuleJson(rule, filter.dual));
    QJsonObject json{{QStringLiteral("mode"), filter.dual ? QStringLiteral("dual") : QStringLiteral("single")},
                     {QStringLiteral("code"), Hex(filter.code, 8)},
                     {QStringLiteral("mask"), Hex(filter.mask, 8)},
                     {QStringLiteral("filters"), filters}};
    if (filter.dual)
        json.insert(QStringLiteral("together"), TogetherJson(explanation));
    return json;
}

} // namespace filter
