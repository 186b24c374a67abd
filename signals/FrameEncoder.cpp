// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameEncoder.h"

#include "NumberText.h"
#include "PhysicalValue.h"
#include "SignalLayout.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace dbc {
namespace {

std::string Range(const Signal &signal)
{
    return "[" + FormatNumber(signal.minimum) + " .. " + FormatNumber(signal.maximum) + "]";
}

// The raw values a signal's bits hold.
void RawLimits(const Signal &signal, __int128 &low, __int128 &high)
{
    if (signal.isSigned) {
        low = -(__int128(1) << (signal.length - 1));
        high = (__int128(1) << (signal.length - 1)) - 1;
    } else {
        low = 0;
        high = (__int128(1) << signal.length) - 1;
    }
}

// What a label or number in the signal's value table means as raw bits.
std::uint64_t RawBitsOf(const Signal &signal, const std::string &text)
{
    for (const auto &[raw, label] : signal.labels)
        if (label == text)
            return std::uint64_t(raw) & signal.place.mask;
    const std::optional<NumberText> number = ReadNumber(text);
    if (!number) {
        std::string names;
        for (const auto &entry : signal.labels)
            names += (names.empty() ? "" : ", ") + entry.second;
        throw EncodeError("signal " + signal.name + ": '" + text.substr(0, 40) + "' is " +
                          (names.empty() ? "not a number" : "neither a number nor one of " + names));
    }
    if (signal.minimum < signal.maximum && (number->real < signal.minimum || number->real > signal.maximum))
        throw EncodeError("signal " + signal.name + ": " + text + " lies outside its range " + Range(signal));
    if (signal.valueType != ValueType::Integer) {
        const double scaled = (number->real - signal.offset) / signal.factor;
        if (signal.valueType == ValueType::Float) {
            const auto single = float(scaled);
            if (std::isinf(single) && !std::isinf(scaled))
                throw EncodeError("signal " + signal.name + ": " + text + " is too large for a float");
            std::uint32_t word;
            std::memcpy(&word, &single, sizeof word);
            return word;
        }
        std::uint64_t word;
        std::memcpy(&word, &scaled, sizeof word);
        return word;
    }
    __int128 low, high, raw;
    RawLimits(signal, low, high);
    if (number->isInteger && signal.integerScaling && signal.integerFactor != 0) {
        const auto factor = __int128(signal.integerFactor);
        const __int128 given = number->negative ? -__int128(number->magnitude) : __int128(number->magnitude);
        const __int128 shifted = given - __int128(signal.integerOffset);
        // To the nearest step, halves away from zero.
        raw = shifted / factor;
        const __int128 rest = shifted % factor;
        if (2 * (rest < 0 ? -rest : rest) >= (factor < 0 ? -factor : factor))
            raw += (shifted < 0) != (factor < 0) ? -1 : 1;
    } else {
        const double scaled = std::round((number->real - signal.offset) / signal.factor);
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 0x1p64)
            raw = high + 1;
        else
            raw = __int128(scaled);
    }
    if (raw < low || raw > high) {
        const auto lowBits = std::uint64_t(low) & signal.place.mask;
        const auto highBits = std::uint64_t(high) & signal.place.mask;
        throw EncodeError("signal " + signal.name + ": " + text + " does not fit its " +
                          std::to_string(signal.length) + (signal.isSigned ? " signed" : "") +
                          " bits, which hold " + FormatNumber(ToPhysical(signal, lowBits)) + " .. " +
                          FormatNumber(ToPhysical(signal, highBits)));
    }
    return std::uint64_t(raw) & signal.place.mask;
}

// "0", "1 or 3..5": the multiplexor values that select the signal.
std::string Selectors(const Signal &signal)
{
    std::string text;
    for (std::size_t i = 0; i < signal.multiplexValues.size(); ++i) {
        const MuxRange &range = signal.multiplexValues[i];
        text += i == 0 ? "" : i + 1 == signal.multiplexValues.size() ? " or " : ", ";
        text += std::to_string(range.low);
        if (range.high != range.low)
            text += ".." + std::to_string(range.high);
    }
    return text;
}

} // namespace

EncodedFrame Encode(const Message &message, const std::map<std::string, std::string> &values)
{
    for (const auto &entry : values)
        if (!message.Find(entry.first))
            throw EncodeError("message " + message.name + " has no signal " + entry.first);
    const std::size_t count = message.signalList.size();
    std::vector<std::uint64_t> bits(count, 0);
    std::vector<bool> given(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        const Signal &signal = message.signalList[i];
        const auto value = values.find(signal.name);
        if (value != values.end()) {
            bits[i] = RawBitsOf(signal, value->second);
            given[i] = true;
        } else if (signal.startValue) {
            bits[i] = std::uint64_t(std::int64_t(*signal.startValue)) & signal.place.mask;
        }
    }
    // Whether each signal is selected, following multiplexor chains (which
    // the reader made sure end).
    const auto isSelected = [&](std::size_t index) {
        std::size_t at = index;
        while (true) {
            const Signal &signal = message.signalList[at];
            if (signal.multiplexor < 0)
                return true;
            const auto up = std::size_t(signal.multiplexor);
            bool inRange = false;
            for (const MuxRange &range : signal.multiplexValues)
                inRange = inRange || (bits[up] >= range.low && bits[up] <= range.high);
            if (!inRange)
                return false;
            at = up;
        }
    };
    EncodedFrame frame;
    frame.length = message.size;
    for (std::size_t i = 0; i < count; ++i) {
        const Signal &signal = message.signalList[i];
        if (given[i] && signal.multiplexor >= 0) {
            const auto up = std::size_t(signal.multiplexor);
            const std::string &switchName = message.signalList[up].name;
            if (!given[up])
                throw EncodeError("signal " + signal.name + " is multiplexed: give its multiplexor " +
                                  switchName + " too (" + signal.name + " is in frames where " +
                                  switchName + " is " + Selectors(signal) + ")");
            if (!isSelected(i))
                throw EncodeError("signal " + signal.name + " is not in frames where " + switchName +
                                  " is " + values.at(switchName) + ", only where it is " +
                                  Selectors(signal));
        }
        if (!isSelected(i))
            continue;
        if (!Fits(signal, frame.length)) {
            if (given[i])
                throw EncodeError("signal " + signal.name + " lies past the " +
                                  std::to_string(frame.length) + " bytes a frame of " + message.name +
                                  " carries");
            continue;
        }
        PutRawBits(signal.place, bits[i], frame.data.data(), frame.length);
    }
    return frame;
}

void RequireClassicFrame(const Message &message)
{
    if (!message.fd && message.size <= 8)
        return;
    // A frame of more than 8 bytes is CAN FD, whether or not the file says so.
    throw EncodeError("message " + message.name + " is a CAN FD frame (" + std::to_string(message.size) +
                      " bytes); the gateway carries classic CAN frames only");
}

} // namespace dbc
