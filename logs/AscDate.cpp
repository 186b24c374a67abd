// SPDX-License-Identifier: GPL-3.0-or-later
#include "AscDate.h"

#include "TextCursor.h"

#include <cstring>

namespace logs {
namespace {

constexpr const char *EnglishMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr const char *WeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char *MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// German spellings where they differ from the English: März in UTF-8 and in
// Latin-1, and the short form that some write without the umlaut.
struct Spelling {
    const char *start;
    int month;
};
constexpr Spelling GermanMonths[] = {{"m\xc3\xa4r", 3}, {"m\xe4r", 3}, {"mrz", 3},
                                     {"mai", 5},        {"okt", 10},   {"dez", 12}};

bool StartsWithIgnoringCase(std::string_view word, std::string_view start)
{
    return word.size() >= start.size() && TextCursor::EqualsIgnoringCase(word.substr(0, start.size()), start);
}

// A month by the first three letters of its name, 1 to 12; 0 for none.
int Month(std::string_view word)
{
    if (word.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i)
        if (StartsWithIgnoringCase(word, EnglishMonths[i]))
            return i + 1;
    for (const Spelling &spelling : GermanMonths)
        if (StartsWithIgnoringCase(word, spelling.start))
            return spelling.month;
    return 0;
}

// "15:06:13" or "15:06:13.191".
bool TimeOfDay(std::string_view word, AscDate &date)
{
    std::uint64_t hour = 0;
    std::uint64_t minute = 0;
    const std::size_t first = word.find(':');
    const std::size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
    if (second == std::string_view::npos || !WordNumber(word.substr(0, first), 10, 23, hour) ||
        !WordNumber(word.substr(first + 1, second - first - 1), 10, 59, minute))
        return false;
    std::string_view rest = word.substr(second + 1);
    // python-can 4.1 sometimes cuts the fraction's digits away, point left.
    if (!rest.empty() && rest.back() == '.')
        rest.remove_suffix(1);
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
    if (rest.find('.') == std::string_view::npos ? !WordNumber(rest, 10, 60, seconds)
                                                 : !WordSeconds(rest, seconds, nanos) || seconds > 60)
        return false;
    date.local.hour = int(hour);
    date.local.minute = int(minute);
    date.local.second = int(seconds);
    date.nanos = nanos;
    return true;
}

char *Two(char *out, int value)
{
    *out++ = char('0' + value / 10);
    *out++ = char('0' + value % 10);
    return out;
}

} // namespace

std::optional<AscDate> ParseAscDate(std::string_view text)
{
    TextCursor cursor(text);
    AscDate date;
    std::string_view word = cursor.Word();
    date.local.month = Month(word);
    // The weekday, which the date tells anyway.
    if (date.local.month == 0)
        date.local.month = Month(cursor.Word());
    std::uint64_t day = 0;
    if (date.local.month == 0 || !WordNumber(cursor.Word(), 10, 31, day) || day == 0 ||
        !TimeOfDay(cursor.Word(), date))
        return std::nullopt;
    date.local.day = int(day);
    word = cursor.Word();
    const bool am = TextCursor::EqualsIgnoringCase(word, "am");
    const bool pm = TextCursor::EqualsIgnoringCase(word, "pm");
    if (am || pm) {
        // 12 am is midnight, 12 pm noon; an hour past 12 is on a 24-hour
        // clock already, as python-can takes it.
        if (date.local.hour == 12)
            date.local.hour = pm ? 12 : 0;
        else if (pm && date.local.hour > 0 && date.local.hour < 12)
            date.local.hour += 12;
        word = cursor.Word();
    }
    std::uint64_t year = 0;
    if (!WordNumber(word, 10, 9999, year) || year < 1970 || !cursor.AtEnd())
        return std::nullopt;
    date.local.year = int(year);
    return date;
}

std::size_t WriteAscDate(char *out, const CivilTime &local)
{
    char *at = out;
    std::memcpy(at, WeekdayNames[local.weekday], 3);
    at[3] = ' ';
    std::memcpy(at + 4, MonthNames[local.month - 1], 3);
    at[7] = ' ';
    at = Two(at + 8, local.day);
    *at++ = ' ';
    at = Two(at, local.hour);
    *at++ = ':';
    at = Two(at, local.minute);
    *at++ = ':';
    at = Two(at, local.second);
    std::memcpy(at, ".000 ", 5);
    at += 5;
    const int year = local.year;
    at = Two(at, year / 100 % 100);
    at = Two(at, year % 100);
    return std::size_t(at - out);
}

} // namespace logs
