// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalLayout.h"

#include <algorithm>
#include <cmath>

namespace dbc {

namespace {

bool IsWhole(double value)
{
    return std::isfinite(value) && std::nearbyint(value) == value && std::fabs(value) < 9.0e15;
}

constexpr int MaxBytes = 64;

using Word = unsigned __int128;

int Width(const BitPlace &place)
{
    return place.wide ? 16 : 8;
}

// The word with its bytes in the other order (sixteen of them, or the low
// eight).
Word Swapped(Word word, bool wide)
{
    const auto low = std::uint64_t(word);
    if (!wide)
        return __builtin_bswap64(low);
    return Word(__builtin_bswap64(low)) << 64 | __builtin_bswap64(std::uint64_t(word >> 64));
}

// The place's word of data, bytes past size read as zero.
Word WordAt(const BitPlace &place, const std::uint8_t *data, int size)
{
    const int end = std::min(int(place.first) + Width(place), size);
    Word little = 0;
    for (int i = end - 1; i >= int(place.first); --i)
        little = little << 8 | data[i];
    return place.bigEndian ? Swapped(little, place.wide) : little;
}

} // namespace

void LayOut(Signal &signal)
{
    signal.integerScaling = signal.valueType == ValueType::Integer && IsWhole(signal.factor) && IsWhole(signal.offset);
    signal.integerFactor = signal.integerScaling ? std::int64_t(signal.factor) : 1;
    signal.integerOffset = signal.integerScaling ? std::int64_t(signal.offset) : 0;
    BitPlace &place = signal.place;
    place = BitPlace();
    place.mask = signal.length >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << signal.length) - 1;
    place.isSigned = signal.isSigned;
    place.signShift = std::uint8_t(signal.isSigned && signal.length < 64 ? 64 - signal.length : 0);
    place.bigEndian = signal.order == ByteOrder::BigEndian ? 1 : 0;
    if (signal.startBit < 0 || signal.startBit >= 8 * MaxBytes) {
        place.bytes = BitPlace::NoFrame;
        return;
    }
    // The signal's bit in its last byte (the most significant of an Intel
    // signal, the least of a Motorola one): counted on from the start bit,
    // for Motorola in a numbering that runs from bit 7 of byte 0 down and on
    // through the bytes, as its bits do.
    const int firstByte = signal.startBit / 8;
    const int lastBit = place.bigEndian ? 8 * firstByte + 7 - signal.startBit % 8 + signal.length - 1
                                        : signal.startBit + signal.length - 1;
    const int lastByte = lastBit / 8;
    if (lastByte >= MaxBytes) {
        place.bytes = BitPlace::NoFrame;
        return;
    }
    place.bytes = std::uint8_t(lastByte + 1);
    place.wide = lastByte - firstByte >= 8;
    // The word ends at the signal's last byte, or at byte 7 for a signal
    // within a classic frame; a nine-byte one's starts at its first byte.
    place.first = std::uint8_t(place.wide ? firstByte : std::max(0, lastByte - 7));
    place.shift = std::uint8_t(place.bigEndian ? 8 * (Width(place) - 1 - (lastByte - place.first)) + 7 - lastBit % 8
                                               : signal.startBit - 8 * place.first);
}

std::uint64_t RawBits(const BitPlace &place, const std::uint8_t *data, int length)
{
    return std::uint64_t(WordAt(place, data, length) >> place.shift) & place.mask;
}

void PutRawBits(const BitPlace &place, std::uint64_t bits, std::uint8_t *data, int size)
{
    const Word mask = Word(place.mask) << place.shift;
    Word word = WordAt(place, data, size);
    word = (word & ~mask) | (Word(bits & place.mask) << place.shift);
    if (place.bigEndian)
        word = Swapped(word, place.wide);
    const int end = std::min(int(place.first) + Width(place), size);
    for (int i = place.first; i < end; ++i, word >>= 8)
        data[i] = std::uint8_t(word);
}

} // namespace dbc
