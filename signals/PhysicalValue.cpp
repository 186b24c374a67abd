// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhysicalValue.h"

#include <charconv>
#include <cstring>

namespace dbc {
PhysicalValue FloatingPhysical(const Signal &signal, std::uint64_t bits)
{
    PhysicalValue value;
    if (signal.valueType == ValueType::Float) {
        const auto word = std::uint32_t(bits);
        float number;
        std::memcpy(&number, &word, sizeof number);
        value.SetReal(double(number) * signal.factor + signal.offset);
    } else {
        double number;
        std::memcpy(&number, &bits, sizeof number);
        value.SetReal(number * signal.factor + signal.offset);
    }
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
    switch (value.kind) {
    case PhysicalValue::Signed: return std::to_string(value.integer);
    case PhysicalValue::Unsigned: return std::to_string(value.unsignedInteger);
    case PhysicalValue::Real: break;
    }
    return FormatNumber(value.real);
}

} // namespace dbc
