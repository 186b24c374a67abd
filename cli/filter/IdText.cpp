// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdText.h"

#include <QStringList>

namespace filter {
namespace {

constexpr std::size_t MostRanges = 4;

QString CountText(std::uint64_t count)
{
    return count == 1 ? QStringLiteral("1 id") : QStringLiteral("%1 ids").arg(count);
}

// A set's text, and whether it is written as patterns.
struct Written {
    QString text;
    bool patterns = false;
};

Written Summarized(const IdSummary &summary)
{
    if (summary.count == 0)
        return {QStringLiteral("none")};
    if (summary.All())
        return {QStringLiteral("all %1").arg(summary.count)};
    QStringList ranges;
    if (summary.rangesComplete && summary.ranges.size() <= MostRanges)
        for (const IdRange &range : summary.ranges)
            ranges << RangeText(range, summary.bits);
    // Extended identifiers read best as their pattern, with the ranges
    // beside it when there are few.
    const bool extended = summary.bits > StandardIdBits;
    if (summary.count == 1 || (!ranges.isEmpty() && !extended)) {
        const QString text = ranges.join(QLatin1String(", "));
        return {summary.count == 1 ? text : text + QStringLiteral(" (%1)").arg(CountText(summary.count))};
    }
    QStringList patterns;
    for (const IdPattern &pattern : summary.patterns)
        patterns << pattern.Text();
    const QString text = (patterns.size() == 1 ? QStringLiteral("pattern ") : QStringLiteral("patterns "))
        + patterns.join(QLatin1String(" or "));
    if (ranges.isEmpty())
        return {text + QStringLiteral(" (%1)").arg(CountText(summary.count)), true};
    return {text + QStringLiteral(" (%1: %2)").arg(CountText(summary.count), ranges.join(QLatin1String(", "))), true};
}

} // namespace

QString Hex(std::uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(QString::number(value, 16).toUpper(), digits, QLatin1Char('0'));
}

QString IdText(std::uint32_t id, int bits) { return QStringLiteral("0x") + Hex(id, (bits + 3) / 4); }

QString RangeText(const IdRange &range, int bits)
{
    if (range.low == range.high)
        return IdText(range.low, bits);
    return IdText(range.low, bits) + QLatin1Char('-') + IdText(range.high, bits);
}

QString SummaryText(const IdSummary &summary) { return Summarized(summary).text; }

QString PatternLegend()
{
    return QStringLiteral("(in a pattern x is any hex digit, and a digit in brackets is written bit "
                          "by bit, x any bit)");
}

QString NotationText::Summary(const IdSummary &summary)
{
    const Written written = Summarized(summary);
    patterns = patterns || written.patterns;
    return written.text;
}

QString NotationText::Pattern(const IdPattern &pattern)
{
    patterns = true;
    return pattern.Text();
}

QString NotationText::WithLegend(const QString &text) const
{
    return patterns ? text + PatternLegend() + QLatin1Char('\n') : text;
}

} // namespace filter
