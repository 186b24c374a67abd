// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <cstdint>
#include <string>

namespace dbc {

// A signal's value as a person reads it: raw × factor + offset, exact as a
// 64-bit integer where factor and offset are whole and the result fits, a
// double otherwise (and always for float and double signals).
struct PhysicalValue {
    bool isInteger = false;
    std::int64_t integer = 0;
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
