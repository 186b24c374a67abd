// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace logs {

// Numbers in the lines that the writers of text logs put together left to
// right; inline, as they write some field of every line with them.

inline constexpr char HexDigits[] = "0123456789ABCDEF";

// count blanks, none where count is not above 0.
inline char *Blanks(char *out, std::ptrdiff_t count)
{
    for (; count > 0; --count)
        *out++ = ' ';
    return out;
}

// value in decimal, right-aligned in width.
inline char *Decimal(char *out, std::uint64_t value, int width)
{
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    out = Blanks(out, width - count);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// count bytes of data, each a blank and two upper-case hex digits.
inline char *HexBytes(char *out, const std::uint8_t *data, int count)
{
    for (int i = 0; i < count; ++i) {
        *out++ = ' ';
        *out++ = HexDigits[data[i] >> 4];
        *out++ = HexDigits[data[i] & 0xF];
    }
    return out;
}

} // namespace logs
