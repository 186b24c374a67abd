// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueText.h"

#include <QList>
#include <limits>

namespace platform {
namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int HexDigit(QChar c)
{
    if (IsDigit(c))
        return c.unicode() - '0';
    const char16_t lower = c.toLower().unicode();
    return lower >= u'a' && lower <= u'f' ? lower - u'a' + 10 : -1;
}

// A unit after a number, and what the number is multiplied by.
struct Unit {
    const char16_t *name;
    std::uint64_t factor;
};

// A number followed by one of units: the number times the unit's factor;
// none for another text or a product beyond limit.
template <std::size_t count>
std::optional<std::uint64_t> WithUnit(QStringView text, const Unit (&units)[count], Qt::CaseSensitivity cases,
                                      std::uint64_t limit)
{
    qsizetype digits = 0;
    while (digits < text.size() && IsDigit(text[digits]))
        ++digits;
    const QStringView unit = text.mid(digits);
    for (const Unit &candidate : units) {
        if (unit.compare(QStringView(candidate.name), cases) != 0)
            continue;
        const std::optional<std::uint64_t> number = protocol::ParseDigits(text.left(digits), limit);
        if (!number || *number > limit / candidate.factor)
            return std::nullopt;
        return *number * candidate.factor;
    }
    return std::nullopt;
}

} // namespace

std::optional<long long> ParseWholeNumber(QStringView text, long long low, long long high)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const std::optional<std::uint64_t> magnitude =
        protocol::ParseDigits(negative ? text.mid(1) : text, std::uint64_t(std::numeric_limits<long long>::max()));
    if (!magnitude)
        return std::nullopt;
    const long long value = negative ? -static_cast<long long>(*magnitude) : static_cast<long long>(*magnitude);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<MacAddress> ParseMac(QStringView text)
{
    // Six pairs and five separators, all of them the one the text starts with.
    if (text.size() != 17)
        return std::nullopt;
    const QChar separator = text[2];
    if (separator != QLatin1Char(':') && separator != QLatin1Char('-'))
        return std::nullopt;
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const qsizetype at = qsizetype(i) * 3;
        const int high = HexDigit(text[at]);
        const int low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0 || (at + 2 < text.size() && text[at + 2] != separator))
            return std::nullopt;
        mac[i] = std::uint8_t(high << 4 | low);
    }
    return mac;
}

std::optional<CanDeviceName> ParseCanDevice(QStringView text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == text.size() - 1)
        return std::nullopt;
    return CanDeviceName{text.left(colon).toString(), text.mid(colon + 1).toString()};
}

std::optional<std::uint64_t> ParseSize(QStringView text)
{
    static const Unit units[] = {{u"", 1},
                                 {u"K", 1ull << 10},
                                 {u"M", 1ull << 20},
                                 {u"G", 1ull << 30},
                                 {u"T", 1ull << 40}};
    return WithUnit(text, units, Qt::CaseInsensitive, std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::chrono::milliseconds> ParseDuration(QStringView text)
{
    static const Unit units[] = {
        {u"ms", 1}, {u"s", 1000}, {u"m", 60000}, {u"h", 3600000}, {u"d", 86400000}};
    // In lower case only, so that 1M is a size and never a duration.
    const std::optional<std::uint64_t> ms = WithUnit(
        text, units, Qt::CaseSensitive, std::uint64_t(std::numeric_limits<std::chrono::milliseconds::rep>::max()));
    if (!ms)
        return std::nullopt;
    return std::chrono::milliseconds(std::chrono::milliseconds::rep(*ms));
}

QString Ipv4Form() { return QStringLiteral("an IPv4 address such as 127.0.0.1"); }

QString PortForm(std::uint16_t highest) { return QStringLiteral("a port from 1 to %1").arg(highest); }

QString MacForm() { return QStringLiteral("six hex bytes such as 02:43:56:47:57:01"); }

QString SizeForm() { return QStringLiteral("a size in bytes such as 4096, 64K or 100M (K, M, G, T: 1024 to the power 1 to 4)"); }

QString DurationForm() { return QStringLiteral("a duration with its unit, such as 500ms, 30s, 10m, 1h or 2d"); }

} // namespace platform
