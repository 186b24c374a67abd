// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"
#include "SignalLayout.h"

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

    double AsDouble() const
    {
        if (!isInteger)
            return real;
        return integer < 0 ? double(std::int64_t(integer)) : double(std::uint64_t(integer));
    }
};

// A float or double signal's value.
PhysicalValue FloatingPhysical(const Signal &signal, std::uint64_t bits);

// Inline: it runs for every signal of every frame.
inline PhysicalValue ToPhysical(const Signal &signal, std::uint64_t bits)
{
    PhysicalValue value;
    if (signal.valueType != ValueType::Integer)
        return FloatingPhysical(signal, bits);
    const std::int64_t signedRaw = RawValue(signal, bits);
    if (signal.integerScaling) {
        const __int128 raw = signal.isSigned ? __int128(signedRaw) : __int128(bits);
        const __int128 exact = raw * signal.integerFactor + signal.integerOffset;
        if (exact >= __int128(INT64_MIN) && exact <= __int128(UINT64_MAX)) {
            value.isInteger = true;
            value.integer = exact;
            return value;
        }
    }
    const double raw = signal.isSigned ? double(signedRaw) : double(bits);
    value.real = raw * signal.factor + signal.offset;
    return value;
}

// The shortest text that reads back as the same number: "12.3", "-4", "1e+300".
std::string FormatNumber(const PhysicalValue &value);
std::string FormatNumber(double value);

} // namespace dbc
