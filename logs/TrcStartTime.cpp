// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrcStartTime.h"

#include "LocalTime.h"

#include <cstdint>

namespace logs {
namespace {

constexpr std::int64_t MicrosPerDay = 86400000000;
// 1899-12-30 is this many days before 1970-01-01.
constexpr std::int64_t DaysBefore1970 = 25569;
// 9999-12-31, the last day written or read.
constexpr std::int64_t LastDay = 2958465;
// Fraction digits read: those past the 15th weigh less than 1e-4 us.
constexpr int FractionDigits = 15;

struct Date {
    int year;
    int month;
    int day;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * unsigned(month > 2 ? month - 3 : month + 9) + 2) / 5 + unsigned(day) - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + std::int64_t(dayOfEra) - 719468;
}

Date CivilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    return {int(std::int64_t(yearOfEra) + era * 400 + (month <= 2)), month, day};
}

char *PutDigits(char *out, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

} // namespace

std::optional<std::size_t> WriteTrcStartTime(char *out, const LogTime &start)
{
    const CivilTime local = ToLocal(start.seconds);
    const std::int64_t days = DaysFromCivil(local.year, local.month, local.day) + DaysBefore1970;
    if (days < 0 || days > LastDay)
        return std::nullopt;
    const std::int64_t micros =
        (std::int64_t(local.hour) * 3600 + local.minute * 60 + local.second) * 1000000 + start.nanos / 1000;
    // fraction * 1e12 = micros * 1e12 / 8.64e10 = micros * 625 / 54, rounded;
    // below 1e12 for every microsecond of a day.
    const std::int64_t fraction = (micros * 625 * 2 + 54) / 108;
    char *end = out;
    char digits[8];
    const char *last = PutDigits(digits, std::uint64_t(days), 7);
    const char *first = digits;
    while (first + 1 < last && *first == '0')
        ++first;
    while (first < last)
        *end++ = *first++;
    *end++ = '.';
    end = PutDigits(end, std::uint64_t(fraction), 12);
    return std::size_t(end - out);
}

std::optional<LogTime> ParseTrcStartTime(std::string_view text)
{
    std::size_t at = 0;
    std::int64_t days = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && days <= LastDay)
        days = days * 10 + (text[at++] - '0');
    if (at == 0 || days > LastDay)
        return std::nullopt;
    std::int64_t fraction = 0;
    int digits = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            if (digits < FractionDigits) {
                fraction = fraction * 10 + (text[at] - '0');
                ++digits;
            }
    }
    for (; at < text.size(); ++at)
        if (text[at] != ';' && text[at] != ' ' && text[at] != '\t')
            return std::nullopt;
    // micros = fraction / 10^digits * 8.64e10 = fraction * 864 * 10^(8 - digits).
    std::int64_t micros = fraction * 864;
    for (int i = digits; i < 8; ++i)
        micros *= 10;
    std::int64_t divisor = 1;
    for (int i = 8; i < digits; ++i)
        divisor *= 10;
    micros = (micros + divisor / 2) / divisor;
    days += micros / MicrosPerDay;
    micros %= MicrosPerDay;
    const Date date = CivilFromDays(days - DaysBefore1970);
    const std::int64_t second = micros / 1000000;
    CivilTime local;
    local.year = date.year;
    local.month = date.month;
    local.day = date.day;
    local.hour = int(second / 3600);
    local.minute = int(second / 60 % 60);
    local.second = int(second % 60);
    return LogTime{FromLocal(local), std::uint32_t(micros % 1000000 * 1000)};
}

} // namespace logs
