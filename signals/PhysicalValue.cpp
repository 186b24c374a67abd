// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhysicalValue.h"

#include "SignalLayout.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace dbc {
namespace {

bool IsWhole(double value)
{
    return std::isfinite(value) && std::nearbyint(value) == value && std::fabs(value) < 9.0e15;
}

} // namespace

bool HasIntegerScaling(const Signal &signal)
{
    return signal.valueType == ValueType::Integer && IsWhole(signal.factor) && IsWhole(signal.offset);
}

PhysicalValue ToPhysical(const Signal &signal, std::uint64_t bits)
{
    PhysicalValue value;
    if (signal.valueType == ValueType::Float) {
        const auto word = std::uint32_t(bits);
        float number;
        std::memcpy(&number, &word, sizeof number);
        value.real = double(number) * signal.factor + signal.offset;
        return value;
    }
    if (signal.valueType == ValueType::Double) {
        double number;
        std::memcpy(&number, &bits, sizeof number);
        value.real = number * signal.factor + signal.offset;
        return value;
    }
    const std::int64_t raw = RawValue(signal, bits);
    const bool unsignedAbove = !signal.isSigned && signal.length == 64 && raw < 0;
    if (HasIntegerScaling(signal)) {
        const auto factor = std::int64_t(signal.factor);
        const auto offset = std::int64_t(signal.offset);
        __int128 exact = unsignedAbove ? __int128(bits) : __int128(raw);
        exact = exact * factor + offset;
        if (exact >= INT64_MIN && exact <= INT64_MAX) {
            value.isInteger = true;
            value.integer = std::int64_t(exact);
            return value;
        }
    }
    const double number = unsignedAbove ? double(bits) : double(raw);
    value.real = number * signal.factor + signal.offset;
    return value;
}

std::string FormatNumber(double value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

std::string FormatNumber(const PhysicalValue &value)
{
    return value.isInteger ? std::to_string(value.integer) : FormatNumber(value.real);
}

} // namespace dbc
