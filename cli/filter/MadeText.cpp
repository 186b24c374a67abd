// SPDX-License-Identifier: GPL-3.0-or-later
#include "Make.h"

#include "Cover.h"
#include "IdText.h"

#include <QStringList>

namespace filter {
namespace {

QString ExtraText(std::uint64_t extra)
{
    if (extra == 0)
        return QStringLiteral("no other identifier passes");
    if (extra == 1)
        return QStringLiteral("1 other identifier passes");
    return QStringLiteral("%1 other identifiers pass").arg(extra);
}

QString Settings(const char *mode, const MadeFilter &made)
{
    return QStringLiteral("%1: code %2, mask %3")
        .arg(QLatin1String(mode), Hex(made.filter.code, 8), Hex(made.filter.mask, 8));
}

QString Passes(const MadeFilter &made, NotationText &notation)
{
    const auto text = [&notation](const IdPattern &pattern) { return notation.Summary(Summarize({pattern})); };
    if (made.patterns.size() == 1)
        return (made.filter.dual ? QStringLiteral("both filters pass ") : QStringLiteral("passes "))
            + text(made.patterns[0]);
    return QStringLiteral("filter 1 passes %1, filter 2 %2").arg(text(made.patterns[0]), text(made.patterns[1]));
}

} // namespace

QString MadeText(const MadeFilters &made, NotationText notation)
{
    QStringList lines;
    lines << Settings("single mode", made.single);
    lines << QStringLiteral("  %1; %2%3")
                 .arg(Passes(made.single, notation), ExtraText(made.single.extra),
                      made.extended ? QString() : QStringLiteral("; data bytes are left free"));
    QString dual = Settings("dual mode", made.dual);
    if (made.extended)
        dual += QStringLiteral(" (best effort)");
    else if (!made.dual.exact)
        dual += QStringLiteral(" (best effort: more than %1 identifiers or ranges)").arg(ExactItems);
    lines << dual;
    lines << QStringLiteral("  %1; %2").arg(Passes(made.dual, notation), ExtraText(made.dual.extra));
    return notation.WithLegend(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

} // namespace filter
