// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitTiming.h"

#include <array>

namespace protocol {
namespace {

struct CustomaryTiming {
    int bitRate;
    BitTiming timing;
};

constexpr std::array<CustomaryTiming, 10> Customary{{
    {1000000, {0x00, 0x14}},
    {800000, {0x00, 0x16}},
    {500000, {0x00, 0x1C}},
    {250000, {0x01, 0x1C}},
    {125000, {0x03, 0x1C}},
    {100000, {0x04, 0x1C}},
    {50000, {0x09, 0x1C}},
    {20000, {0x18, 0x1C}},
    {10000, {0x31, 0x1C}},
    {5000, {0xBF, 0xFF}},
}};

// Time quanta a second: the 16 MHz crystal divided by 2 × BRP, BRP 1.
constexpr std::int64_t QuantaPerSecond = 8000000;

} // namespace

std::optional<BitTiming> TimingForBitRate(int bitRate)
{
    if (bitRate <= 0)
        return std::nullopt;
    for (const CustomaryTiming &customary : Customary) {
        if (customary.bitRate == bitRate)
            return customary.timing;
    }
    for (int quanta = 25; quanta >= 8; --quanta) {
        const std::int64_t perPrescaler = std::int64_t(bitRate) * quanta;
        if (QuantaPerSecond % perPrescaler != 0 || QuantaPerSecond / perPrescaler > 64)
            continue;
        const int prescaler = int(QuantaPerSecond / perPrescaler);
        int tseg2 = (quanta + 4) / 8;
        int tseg1 = quanta - 1 - tseg2;
        if (tseg1 > 16) {
            tseg1 = 16;
            tseg2 = quanta - 17;
        }
        return BitTiming{std::uint8_t(prescaler - 1), std::uint8_t((tseg2 - 1) << 4 | (tseg1 - 1))};
    }
    return std::nullopt;
}


int WorstCaseFrameBits(const BusFrame &frame)
{
    // Stuffed part: start of frame, arbitration and control fields, data and
    // CRC: 34 bits for a standard frame, 54 for an extended one, plus the data.
    // Its worst case has a stuff bit after the first five bits and after every
    // four that follow. Unstuffed tail: CRC delimiter, ACK slot and delimiter,
    // end of frame, and the three bits of intermission.
    const int stuffed = (frame.extended ? 54 : 34) + 8 * frame.DataBytes();
    const int tail = 1 + 2 + 7 + 3;
    return stuffed + (stuffed - 1) / 4 + tail;
}

} // namespace protocol
