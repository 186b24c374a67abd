// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameEncoder.h"

#include "NumberText.h"
#include "PhysicalValue.h"
#include "SignalLayout.h"

#include <array>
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

// What a number, or a label of the signal's value table, means as raw
// bits. A number is a value even where a label reads the same ("2" of raw
// 0): a label is taken by its name only where it is no number.
std::uint64_t RawBitsOf(const Signal &signal, const std::string &text)
{
    const std::optional<NumberText> number = ReadNumber(text);
    if (!number) {
        for (const auto &[raw, label] : signal.labels)
            if (label == text)
                return std::uint64_t(raw) & signal.place.mask;
        std::string names;
        for (const auto &entry : signal.labels)
            names += (names.empty() ? "" : ", ") + entry.second;
        throw EncodeError("signal " + signal.name + ": '" + text.substr(0, 40) + "' is " +
                          (names.empty() ? "not a number" : "neither a number nor one of " + names));
    }
    if (signal.minimum < signal.maximum && (number->real < signal.minimum || number->real > signal.maximum))
        throw EncodeError("signal " + signal.name + ": " + text + " lies outside its range " + Range(signal));
    // Every raw value of such a signal means its offset: raw 0 does.
    if (signal.factor == 0) {
        if (number->real == signal.offset)
            return 0;
        throw EncodeError("signal " + signal.name + " has a factor of 0 and takes no value but its offset, " +
                          FormatNumber(signal.offset));
    }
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
    if (number->isInteger && signal.integerScaling) {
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
    // The signals the frame carries: those not given first, so that where
    // signals overlap, a default never covers a given value.
    std::vector<std::size_t> defaults;
    std::vector<std::size_t> chosen;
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
        (given[i] ? chosen : defaults).push_back(i);
    }
    // Two given signals that share a bit cannot both hold their values.
    std::vector<std::array<std::uint8_t, 64>> footprints(chosen.size());
    for (std::size_t a = 0; a < chosen.size(); ++a) {
        const BitPlace &place = message.signalList[chosen[a]].place;
        PutRawBits(place, place.mask, footprints[a].data(), frame.length);
        for (std::size_t b = 0; b < a; ++b)
            for (int byte = 0; byte < frame.length; ++byte)
                if (footprints[a][std::size_t(byte)] & footprints[b][std::size_t(byte)])
                    throw EncodeError("signals " + message.signalList[chosen[b]].name + " and " +
                                      message.signalList[chosen[a]].name + " of message " + message.name +
                                      " share bits: give one of them");
    }
    for (const std::vector<std::size_t> *list : {&defaults, &chosen})
        for (const std::size_t i : *list)
            PutRawBits(message.signalList[i].place, bits[i], frame.data.data(), frame.length);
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
