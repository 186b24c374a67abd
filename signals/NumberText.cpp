// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace dbc {

std::optional<NumberText> ReadNumber(std::string_view text)
{
    NumberText number;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        number.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    const char *end = text.data() + text.size();
    const auto whole = std::from_chars(text.data(), end, number.magnitude, base);
    if (whole.ec == std::errc() && whole.ptr == end) {
        number.isInteger = true;
        number.real = number.negative ? -double(number.magnitude) : double(number.magnitude);
        return number;
    }
    if (base == 16)
        return std::nullopt;
    const auto fraction = std::from_chars(text.data(), end, number.real);
    if (fraction.ec != std::errc() || fraction.ptr != end || !std::isfinite(number.real))
        return std::nullopt;
    if (number.negative)
        number.real = -number.real;
    return number;
}

} // namespace dbc
