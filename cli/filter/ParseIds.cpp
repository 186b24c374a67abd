// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParseIds.h"

namespace filter {
namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<std::uint32_t> ParseHex(QStringView text, std::uint32_t highest)
{
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t number = 0; // wide enough for one more digit after any value allowed
    for (const QChar c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        number = number * 16 + std::uint64_t(digit);
        if (number > highest)
            return std::nullopt;
    }
    return std::uint32_t(number);
}

std::optional<IdRange> ParseIdRange(const QString &word, bool extended)
{
    const std::uint32_t highest = extended ? 0x1FFFFFFF : 0x7FF;
    const qsizetype dash = word.indexOf(QLatin1Char('-'));
    const QStringView text(word);
    const std::optional<std::uint32_t> low = ParseHex(dash < 0 ? text : text.left(dash), highest);
    if (!low)
        return std::nullopt;
    if (dash < 0)
        return IdRange{*low, *low};
    const std::optional<std::uint32_t> high = ParseHex(text.mid(dash + 1), highest);
    if (!high || *high < *low)
        return std::nullopt;
    return IdRange{*low, *high};
}

} // namespace filter
