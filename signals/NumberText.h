// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dbc {

// A number as DBC files and command lines write it: a sign, then decimal
// digits, 0x and hexadecimal digits, or a decimal fraction with an
// exponent. Whole numbers stay exact, all 64 bits and the sign.
struct NumberText {
    bool isInteger = false;
    bool negative = false;
    std::uint64_t magnitude = 0; // of a whole number
    double real = 0;             // the number, whole or not
};

// None where text is no number, or a fraction that is not finite.
std::optional<NumberText> ReadNumber(std::string_view text);

} // namespace dbc
