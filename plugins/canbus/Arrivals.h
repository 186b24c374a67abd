// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace canbus {

// The records of datagrams in the order they arrived, each datagram's copied
// whole beside its time of arrival into blocks of fixed size. Appending costs
// the same however much already waits: one buffer grown by doubling would
// stop the receive thread for milliseconds at each step while a device that
// fell behind catches up, and the socket would overflow meanwhile. Cleared
// blocks are kept for reuse, up to a few.
class Arrivals {
public:
    struct Datagram {
        const std::uint8_t *records = nullptr;
        std::size_t count = 0;
        std::int64_t receivedNs = 0; // the kernel's receive time since the epoch
    };
    // A place among the datagrams; the default is the first.
    struct Cursor {
        std::size_t block = 0;
        std::size_t offset = 0;
    };

    // count: 1 to protocol::MaxFramesPerDatagram records.
    void Append(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs);
    // The datagram at cursor, which then moves past it; false at the end.
    // The records stay valid until clear.
    bool Next(Cursor &cursor, Datagram &datagram) const;
    bool AtEnd(const Cursor &cursor) const;

    bool empty() const { return filled == 0; }
    void clear();
    void swap(Arrivals &other);

private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t used = 0;
    };

    std::vector<Block> blocks;
    std::size_t filled = 0; // the blocks in use, from the first
};

} // namespace canbus
