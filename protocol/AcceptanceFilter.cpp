// SPDX-License-Identifier: GPL-3.0-or-later
#include "AcceptanceFilter.h"

namespace protocol {
namespace {

// The frame laid over the 32 filter bits, and which of those bits it fills.
struct Overlay {
    std::uint32_t bits;
    std::uint32_t present;
};

bool Matches(const AcceptanceFilter &filter, const Overlay &overlay)
{
    return ((overlay.bits ^ filter.code) & ~filter.mask & overlay.present) == 0;
}

// Single filter, standard frame: identifier and RTR in ACR0 and the top of
// ACR1 (its low nibble unused), data bytes 1 and 2 in ACR2 and ACR3.
Overlay SingleStandard(const BusFrame &frame)
{
    const int bytes = frame.DataBytes();
    Overlay overlay{frame.id << 21 | std::uint32_t(frame.remote) << 20, 0xFFF00000};
    if (bytes >= 1) {
        overlay.bits |= std::uint32_t(frame.data[0]) << 8;
        overlay.present |= 0x0000FF00;
    }
    if (bytes >= 2) {
        overlay.bits |= frame.data[1];
        overlay.present |= 0x000000FF;
    }
    return overlay;
}

// Single filter, extended frame: 29 identifier bits and RTR; the two lowest
// bits of ACR3 are unused.
Overlay SingleExtended(const BusFrame &frame)
{
    return {frame.id << 3 | std::uint32_t(frame.remote) << 2, 0xFFFFFFFC};
}

// Dual filter, standard frame. Filter 1: identifier and RTR in ACR0/ACR1, data
// byte 1 split over the low nibbles of ACR1 and ACR3. Filter 2: identifier and
// RTR in ACR2 and the top of ACR3.
bool DualStandard(const AcceptanceFilter &filter, const BusFrame &frame)
{
    const std::uint32_t head = frame.id << 5 | std::uint32_t(frame.remote) << 4;
    Overlay first{head << 16, 0xFFF00000};
    if (frame.DataBytes() >= 1) {
        first.bits |= std::uint32_t(frame.data[0] >> 4) << 16 | (frame.data[0] & 0x0Fu);
        first.present |= 0x000F000F;
    }
    return Matches(filter, first) || Matches(filter, {head, 0x0000FFF0});
}

// Dual filter, extended frame: each filter compares identifier bits 28..13.
bool DualExtended(const AcceptanceFilter &filter, const BusFrame &frame)
{
    const std::uint32_t top = frame.id >> 13;
    return Matches(filter, {top << 16, 0xFFFF0000}) || Matches(filter, {top, 0x0000FFFF});
}

} // namespace

bool AcceptanceFilter::Accepts(const BusFrame &frame) const
{
    if (dual)
        return frame.extended ? DualExtended(*this, frame) : DualStandard(*this, frame);
    return Matches(*this, frame.extended ? SingleExtended(frame) : SingleStandard(frame));
}

} // namespace protocol
