// SPDX-License-Identifier: GPL-3.0-or-later
#include "Explanation.h"
#include "IdText.h"

#include <QStringList>

namespace filter {
namespace {

QString ByteText(const char *which, const ByteCheck &check, NotationText &notation)
{
    if (check.free == 0)
        return QStringLiteral("%1 byte is 0x%2").arg(QLatin1String(which), Hex(check.value, 2));
    return QStringLiteral("%1 byte matches %2")
        .arg(QLatin1String(which), notation.Pattern(IdPattern::Of(check.value, check.free, 8)));
}

// The condition on data bytes, with what the controller does with frames
// too short to carry the bytes it compares.
QString DataCondition(const StandardRule &rule, NotationText &notation)
{
    const bool first = rule.first.Checked();
    const bool second = rule.second.Checked();
    if (first && second)
        return QStringLiteral("whose %1 and %2 (with 1 data byte only the first is checked, "
                              "with none neither)")
            .arg(ByteText("first", rule.first, notation), ByteText("second", rule.second, notation));
    if (first)
        return QStringLiteral("whose %1 (a frame without data bytes passes unchecked)")
            .arg(ByteText("first", rule.first, notation));
    return QStringLiteral("whose %1 (frames with fewer than 2 data bytes pass unchecked)")
        .arg(ByteText("second", rule.second, notation));
}

QString StandardFrames(const StandardRule &rule, NotationText &notation)
{
    const bool checked = rule.first.Checked() || rule.second.Checked();
    switch (rule.frames) {
    case Frames::RemoteOnly:
        return QStringLiteral("remote frames only");
    case Frames::DataOnly:
        return checked ? QStringLiteral("data frames only, ") + DataCondition(rule, notation)
                       : QStringLiteral("data frames only");
    case Frames::DataAndRemote:
        break;
    }
    return checked ? QStringLiteral("remote frames, and data frames ") + DataCondition(rule, notation)
                   : QStringLiteral("data and remote frames");
}

QString ExtendedFrames(Frames frames)
{
    switch (frames) {
    case Frames::RemoteOnly:
        return QStringLiteral("remote frames only");
    case Frames::DataOnly:
        return QStringLiteral("data frames only");
    case Frames::DataAndRemote:
        break;
    }
    return QStringLiteral("data and remote frames");
}

void AddRule(QStringList &lines, const QString &indent, const FilterRule &rule, NotationText &notation)
{
    const QString standard = notation.Summary(Summarize({rule.standard.ids}));
    lines << indent + QStringLiteral("standard: %1; %2").arg(standard, StandardFrames(rule.standard, notation));
    lines << indent + QStringLiteral("extended: %1; %2")
                          .arg(notation.Summary(Summarize({rule.extended.ids})), ExtendedFrames(rule.extended.frames));
}

void AddTogether(QStringList &lines, const Explanation &explanation, NotationText &notation)
{
    const StandardTogether &standard = explanation.standard;
    const StandardIds any = standard.anyData | standard.checkedData | standard.remote;
    lines << QStringLiteral("together:");
    lines << QStringLiteral("  standard: %1").arg(notation.Summary(Summarize(any)));
    lines << QStringLiteral("    data frames, any data: %1").arg(notation.Summary(Summarize(standard.anyData)));
    if (standard.checkedData.any())
        lines << QStringLiteral("    data frames whose %1, or without data bytes: %2")
                     .arg(ByteText("first", explanation.filters[0].standard.first, notation),
                          notation.Summary(Summarize(standard.checkedData)));
    lines << QStringLiteral("    remote frames: %1").arg(notation.Summary(Summarize(standard.remote)));
    lines << QStringLiteral("  extended: %1; data and remote frames").arg(notation.Summary(explanation.extended));
}

} // namespace

QString ExplanationText(const Explanation &explanation)
{
    const protocol::AcceptanceFilter &filter = explanation.filter;
    NotationText notation;
    QStringList lines;
    lines << QStringLiteral("mode %1, code %2, mask %3")
                 .arg(filter.dual ? QLatin1String("dual") : QLatin1String("single"),
                      Hex(filter.code, 8), Hex(filter.mask, 8));
    if (filter.dual) {
        for (std::size_t i = 0; i < explanation.filters.size(); ++i) {
            lines << QStringLiteral("filter %1:").arg(i + 1);
            AddRule(lines, QStringLiteral("  "), explanation.filters[i], notation);
        }
        AddTogether(lines, explanation, notation);
    } else {
        AddRule(lines, QString(), explanation.filters.front(), notation);
    }
    return notation.WithLegend(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

} // namespace filter
