// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rules.h"

#include "IdSummary.h"

namespace filter {
namespace {

// Identifier bits 28..13, all that a dual filter sees of an extended frame.
constexpr int DualExtendedShift = ExtendedIdBits - 16;
constexpr std::uint32_t DualExtendedLow = (1u << DualExtendedShift) - 1;

// Register bits of the standard frame's remote bit, and the bits no filter
// of the mode compares.
constexpr std::uint32_t SingleStandardRemote = 1u << 20;
constexpr std::uint32_t SingleStandardUnused = 0x000F0000;
constexpr std::uint32_t SingleExtendedRemote = 1u << 2;
constexpr std::uint32_t SingleExtendedUnused = 0x00000003;
constexpr std::uint32_t DualFirstRemote = 1u << 20;
constexpr std::uint32_t DualSecondRemote = 1u << 4;
constexpr std::uint32_t DualFirstByte = 0x000F000F;

Frames FramesOf(const protocol::AcceptanceFilter &filter, std::uint32_t remoteBit)
{
    if (filter.mask & remoteBit)
        return Frames::DataAndRemote;
    return (filter.code & remoteBit) ? Frames::RemoteOnly : Frames::DataOnly;
}

ByteCheck ByteAt(const protocol::AcceptanceFilter &filter, int shift)
{
    const auto free = std::uint8_t(filter.mask >> shift);
    return {std::uint8_t(filter.code >> shift & ~free), free};
}

// Data byte 1 of dual filter 1: high nibble in ACR1, low nibble in ACR3.
ByteCheck SplitByte(const protocol::AcceptanceFilter &filter)
{
    const auto join = [](std::uint32_t bits) { return std::uint8_t((bits >> 16 & 0xF) << 4 | (bits & 0xF)); };
    const std::uint8_t free = join(filter.mask);
    return {std::uint8_t(join(filter.code) & ~free), free};
}

IdPattern StandardIdsAt(const protocol::AcceptanceFilter &filter, int shift)
{
    return IdPattern::Of(filter.code >> shift, filter.mask >> shift, StandardIdBits);
}

// A dual filter's half on an extended frame: bits 28..13 of the identifier.
ExtendedRule DualExtendedAt(const protocol::AcceptanceFilter &filter, int shift)
{
    const std::uint32_t free = (filter.mask >> shift & 0xFFFF) << DualExtendedShift | DualExtendedLow;
    return {IdPattern::Of((filter.code >> shift & 0xFFFF) << DualExtendedShift, free, ExtendedIdBits),
            Frames::DataAndRemote};
}

} // namespace

std::vector<FilterRule> Rules(const protocol::AcceptanceFilter &filter)
{
    if (!filter.dual) {
        const StandardRule standard{StandardIdsAt(filter, 21), FramesOf(filter, SingleStandardRemote),
                                    ByteAt(filter, 8), ByteAt(filter, 0)};
        const ExtendedRule extended{IdPattern::Of(filter.code >> 3, filter.mask >> 3, ExtendedIdBits),
                                    FramesOf(filter, SingleExtendedRemote)};
        return {{standard, extended}};
    }
    const StandardRule first{StandardIdsAt(filter, 21), FramesOf(filter, DualFirstRemote),
                             SplitByte(filter), {}};
    const StandardRule second{StandardIdsAt(filter, 5), FramesOf(filter, DualSecondRemote), {}, {}};
    return {{first, DualExtendedAt(filter, 16)}, {second, DualExtendedAt(filter, 0)}};
}

protocol::AcceptanceFilter SingleFilter(const IdPattern &ids)
{
    if (ids.bits == StandardIdBits)
        return {ids.value << 21, ids.free << 21 | SingleStandardRemote | SingleStandardUnused | 0xFFFF,
                false};
    return {ids.value << 3, ids.free << 3 | SingleExtendedRemote | SingleExtendedUnused, false};
}

protocol::AcceptanceFilter DualFilter(const IdPattern &first, const IdPattern &second)
{
    if (first.bits == StandardIdBits)
        return {first.value << 21 | second.value << 5,
                first.free << 21 | DualFirstRemote | DualFirstByte | second.free << 5 | DualSecondRemote,
                true};
    return {(first.value >> DualExtendedShift) << 16 | second.value >> DualExtendedShift,
            (first.free >> DualExtendedShift) << 16 | second.free >> DualExtendedShift, true};
}

} // namespace filter
