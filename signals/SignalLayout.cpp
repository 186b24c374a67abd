// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalLayout.h"

#include <cmath>

namespace dbc {

namespace {

bool IsWhole(double value)
{
    return std::isfinite(value) && std::nearbyint(value) == value && std::fabs(value) < 9.0e15;
}

} // namespace

void LayOut(Signal &signal)
{
    signal.integerScaling = signal.valueType == ValueType::Integer && IsWhole(signal.factor) && IsWhole(signal.offset);
    signal.integerFactor = signal.integerScaling ? std::int64_t(signal.factor) : 1;
    signal.integerOffset = signal.integerScaling ? std::int64_t(signal.offset) : 0;
    signal.mask = signal.length >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << signal.length) - 1;
    if (signal.order == ByteOrder::LittleEndian) {
        signal.shift = signal.startBit;
        signal.fitsClassicFrame = signal.startBit >= 0 && signal.startBit + signal.length <= 64;
        signal.lastByte = (signal.startBit + signal.length - 1) / 8;
        return;
    }
    // In the big-endian word, bit b of byte n is bit 56 - 8n + b.
    const int msb = 56 - 8 * (signal.startBit / 8) + signal.startBit % 8;
    const int lsb = msb - signal.length + 1;
    signal.fitsClassicFrame = signal.startBit >= 0 && signal.startBit < 64 && lsb >= 0;
    signal.shift = lsb < 0 ? 0 : lsb;
    signal.lastByte = lsb < 0 ? 8 : 7 - lsb / 8;
}

void PutRawBits(const Signal &signal, std::uint64_t bits, std::uint8_t *data)
{
    FrameWords words = WordsOf(data, 8);
    std::uint64_t &word = signal.order == ByteOrder::LittleEndian ? words.little : words.big;
    word = (word & ~(signal.mask << signal.shift)) | ((bits & signal.mask) << signal.shift);
    for (int i = 0; i < 8; ++i)
        data[i] = signal.order == ByteOrder::LittleEndian ? std::uint8_t(words.little >> (8 * i))
                                                          : std::uint8_t(words.big >> (8 * (7 - i)));
}

} // namespace dbc
