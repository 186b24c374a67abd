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
    const __int128 exactRaw = signal.isSigned ? __int128(raw) : __int128(bits);
    if (HasIntegerScaling(signal)) {
        const __int128 exact = exactRaw * std::int64_t(signal.factor) + std::int64_t(signal.offset);
        if (exact >= __int128(INT64_MIN) && exact <= __int128(UINT64_MAX)) {
            value.isInteger = true;
            value.integer = exact;
            return value;
        }
    }
    value.real = double(exactRaw) * signal.factor + signal.offset;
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
    if (!value.isInteger)
        return FormatNumber(value.real);
    if (value.integer < 0)
        return std::to_string(std::int64_t(value.integer));
    return std::to_string(std::uint64_t(value.integer));
}

} // namespace dbc
