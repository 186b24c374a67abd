// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arrivals.h"

#include "CanFrame.h"

#include <algorithm>
#include <cstring>

namespace canbus {
namespace {

struct Header {
    std::int64_t receivedNs;
    std::size_t count;
};

// Space for several of the longest datagrams.
constexpr std::size_t BlockBytes = 64 * 1024;
static_assert(sizeof(Header) + protocol::DatagramBufferSize <= BlockBytes);

// Blocks kept for reuse once cleared, enough for a burst of some 60,000
// frames; the rest of a flood's backlog is given back.
constexpr std::size_t KeptBlocks = 16;

} // namespace

void Arrivals::Append(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs)
{
    const std::size_t size = sizeof(Header) + count * protocol::FrameSize;
    if (filled == 0 || blocks[filled - 1].used + size > BlockBytes) {
        if (filled == blocks.size())
            blocks.push_back({std::unique_ptr<std::uint8_t[]>(new std::uint8_t[BlockBytes]), 0});
        ++filled;
    }
    Block &block = blocks[filled - 1];
    const Header header{receivedNs, count};
    std::memcpy(block.bytes.get() + block.used, &header, sizeof header);
    std::memcpy(block.bytes.get() + block.used + sizeof header, records, count * protocol::FrameSize);
    block.used += size;
}

bool Arrivals::Next(Cursor &cursor, Datagram &datagram) const
{
    if (cursor.block < filled && cursor.offset == blocks[cursor.block].used) {
        ++cursor.block;
        cursor.offset = 0;
    }
    if (cursor.block >= filled)
        return false;
    const std::uint8_t *at = blocks[cursor.block].bytes.get() + cursor.offset;
    Header header;
    std::memcpy(&header, at, sizeof header);
    datagram = {at + sizeof header, header.count, header.receivedNs};
    cursor.offset += sizeof header + header.count * protocol::FrameSize;
    return true;
}

bool Arrivals::AtEnd(const Cursor &cursor) const
{
    // Every block in use holds at least one datagram.
    return cursor.block >= filled || (cursor.block == filled - 1 && cursor.offset == blocks[cursor.block].used);
}

void Arrivals::clear()
{
    for (std::size_t i = 0; i < filled; ++i)
        blocks[i].used = 0;
    filled = 0;
    blocks.resize(std::min(blocks.size(), KeptBlocks));
}

void Arrivals::swap(Arrivals &other)
{
    blocks.swap(other.blocks);
    std::swap(filled, other.filled);
}

} // namespace canbus
