// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextConvert.h"

#include "Exceptions.h"

namespace platform {
namespace {

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool IsDecimal(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

[[noreturn]] void Fail(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Length of the hexadecimal prefix at pos, or 0 when there is none.
qsizetype HexPrefixLength(const QString &text, qsizetype pos)
{
    const qsizetype left = text.size() - pos;
    if (left >= 1 && (text[pos] == u'$' || text[pos] == u'x' || text[pos] == u'X'))
        return 1;
    if (left >= 2 && text[pos] == u'0' && (text[pos + 1] == u'x' || text[pos + 1] == u'X'))
        return 2;
    return 0;
}

} // namespace

int StrToInt(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;

    if (const qsizetype prefix = HexPrefixLength(text, pos)) {
        pos += prefix;
        if (pos == text.size())
            Fail(text);
        std::uint32_t value = 0;
        int significant = 0;
        for (; pos < text.size(); ++pos) {
            const int digit = HexValue(text[pos]);
            if (digit < 0)
                Fail(text);
            if (value != 0 || digit != 0)
                ++significant;
            if (significant > 8)
                Fail(text);
            value = value << 4 | std::uint32_t(digit);
        }
        return int(value);
    }

    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    if (pos == text.size())
        Fail(text);
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        if (!IsDecimal(text[pos]))
            Fail(text);
        value = value * 10 + (text[pos].unicode() - '0');
        if (value > limit)
            Fail(text);
    }
    return int(negative ? -value : value);
}

QString IntToHex(std::uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString Trim(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= ' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace platform
