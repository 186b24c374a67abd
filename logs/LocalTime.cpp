// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalTime.h"

#include <ctime>

namespace logs {

std::int64_t FromLocal(const CivilTime &local)
{
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // Summer time first: of a repeated hour, the earlier.
    tm.tm_isdst = 1;
    std::tm summer = tm;
    const std::time_t first = std::mktime(&summer);
    if (summer.tm_isdst > 0 && summer.tm_hour == local.hour && summer.tm_min == local.minute)
        return std::int64_t(first);
    tm.tm_isdst = -1;
    return std::int64_t(std::mktime(&tm));
}

CivilTime ToLocal(std::int64_t seconds)
{
    const std::time_t time = std::time_t(seconds);
    std::tm tm{};
    localtime_r(&time, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

} // namespace logs
