// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <cstdint>
#include <cstring>

// Where a signal's bits lie in a classic frame's eight data bytes, read as
// one 64-bit word: little-endian for Intel signals (bit b of byte n is bit
// 8n + b, the start bit the least significant), big-endian for Motorola ones
// (the start bit the most significant, running down to bit 0 of a byte and on
// from bit 7 of the next).
namespace dbc {

// Sets signal's lastByte, shift, mask and fitsClassicFrame from its start
// bit, length and byte order.
void LayOut(Signal &signal);

struct FrameWords {
    std::uint64_t little = 0;
    std::uint64_t big = 0;

    std::uint64_t operator[](int word) const { return word ? big : little; }
};

// The data as both words, bytes past length read as zero.
inline FrameWords WordsOf(const std::uint8_t *data, int length)
{
    FrameWords words;
    // A whole classic frame, the common case, is one load.
    const int count = length >= 8 ? 8 : length;
    if (count == 8) {
        std::memcpy(&words.little, data, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        words.little = __builtin_bswap64(words.little);
#endif
    } else {
        for (int i = 0; i < count; ++i)
            words.little |= std::uint64_t(data[i]) << (8 * i);
    }
    words.big = __builtin_bswap64(words.little);
    return words;
}

inline std::uint64_t RawBits(const Signal &signal, const FrameWords &words)
{
    const std::uint64_t word = signal.order == ByteOrder::LittleEndian ? words.little : words.big;
    return (word >> signal.shift) & signal.mask;
}

// The raw bits as the number they stand for: sign-extended for a signed
// signal.
inline std::int64_t RawValue(const Signal &signal, std::uint64_t bits)
{
    if (signal.isSigned && signal.length < 64 && ((bits >> (signal.length - 1)) & 1))
        bits |= ~signal.mask;
    return std::int64_t(bits);
}

// Whether the signal's bits lie within the first length bytes.
inline bool Fits(const Signal &signal, int length)
{
    return signal.fitsClassicFrame && signal.lastByte < length;
}

// Writes the low length bits of bits into the signal's place in data
// (eight bytes), leaving every other bit as it was.
void PutRawBits(const Signal &signal, std::uint64_t bits, std::uint8_t *data);

} // namespace dbc
