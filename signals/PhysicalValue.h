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
    // An exact integer is held as a signed word, or as an unsigned one above
    // 2^63 - 1: sixteen bytes in all, since a frame's worth of values is
    // written for every frame.
    enum Kind : std::uint8_t { Real, Signed, Unsigned };
    Kind kind = Real;
    union {
        double real = 0;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
    };

    bool IsInteger() const { return kind != Real; }
    double AsDouble() const
    {
        switch (kind) {
        case Signed: return double(integer);
        case Unsigned: return double(unsignedInteger);
        case Real: break;
        }
        return real;
    }
    void SetInteger(std::int64_t value)
    {
        kind = Signed;
        integer = value;
    }
    void SetReal(double value)
    {
        kind = Real;
        real = value;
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
        if (exact >= __int128(INT64_MIN) && exact <= __int128(INT64_MAX)) {
            value.SetInteger(std::int64_t(exact));
            return value;
        }
        if (exact > 0 && exact <= __int128(UINT64_MAX)) {
            value.kind = PhysicalValue::Unsigned;
            value.unsignedInteger = std::uint64_t(exact);
            return value;
        }
    }
    const double raw = signal.isSigned ? double(signedRaw) : double(bits);
    value.SetReal(raw * signal.factor + signal.offset);
    return value;
}

// The shortest text that reads back as the same number: "12.3", "-4", "1e+300".
std::string FormatNumber(const PhysicalValue &value);
std::string FormatNumber(double value);

} // namespace dbc
