// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <cstdint>
#include <cstring>

// Where a signal's bits lie in a frame's data, read as a word (see
// BitPlace): little-endian for Intel signals (bit b of byte n is bit 8n + b
// of the frame, the start bit the least significant), big-endian for
// Motorola ones (the start bit the most significant, running down to bit 0
// of a byte and on from bit 7 of the next).
namespace dbc {

// Sets signal's place from its start bit, length, byte order and sign, and
// its integer scaling from its factor, offset and type.
void LayOut(Signal &signal);

// The first eight bytes of a frame as both words: what every signal of a
// classic frame is read from.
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

// Whether the signal lies within the first eight bytes, where the frame's
// words hold it.
inline bool InFirstWords(const BitPlace &place)
{
    return place.first == 0 && !place.wide;
}

// The bits of a signal InFirstWords.
inline std::uint64_t RawBits(const BitPlace &place, const FrameWords &words)
{
    return (words[place.bigEndian] >> place.shift) & place.mask;
}

// The bits of any signal, read from data of length bytes (none past it).
std::uint64_t RawBits(const BitPlace &place, const std::uint8_t *data, int length);

// The raw bits as the number they stand for: sign-extended for a signed
// signal.
inline std::int64_t RawValue(const BitPlace &place, std::uint64_t bits)
{
    return std::int64_t(bits << place.signShift) >> place.signShift;
}

inline std::int64_t RawValue(const Signal &signal, std::uint64_t bits)
{
    return RawValue(signal.place, bits);
}

// Whether the signal's bits lie within the first length bytes.
inline bool Fits(const Signal &signal, int length)
{
    return signal.place.bytes <= length;
}

// Writes the low length bits of bits into the signal's place in data, of
// size bytes (at least the signal's place.bytes), leaving every other bit
// as it was.
void PutRawBits(const BitPlace &place, std::uint64_t bits, std::uint8_t *data, int size);

} // namespace dbc
