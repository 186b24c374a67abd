// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <cstdint>
#include <string>

namespace dbc {

// A signal's value as a person reads it: raw × factor + offset, exact as an
// integer where factor and offset are whole and the result fits a signed or
// an unsigned 64-bit integer, a double otherwise (and always for float and
// double signals). Exact, so that the value printed is the value that
// encodes back to the same bits, all 64 of them.
struct PhysicalValue {
    bool isInteger = false;
    __int128 integer = 0; // from -2^63 to 2^64 - 1
    double real = 0;

    double AsDouble() const { return isInteger ? double(integer) : real; }
};

PhysicalValue ToPhysical(const Signal &signal, std::uint64_t bits);

// Whether factor and offset are whole numbers that 64-bit arithmetic holds.
bool HasIntegerScaling(const Signal &signal);

// The shortest text that reads back as the same number: "12.3", "-4", "1e+300".
std::string FormatNumber(const PhysicalValue &value);
std::string FormatNumber(double value);

} // namespace dbc
