// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct mmsghdr;
struct iovec;
struct sockaddr_in;

namespace platform {

// Buffers for several datagrams of up to slotSize bytes each, filled by one
// UdpSocket::ReceiveMany: a receiver under a flood then pays one system call
// for all the datagrams already waiting, not one each.
class DatagramSlots {
public:
    struct Datagram {
        const std::uint8_t *data;
        std::size_t length;
        SocketAddress from;
        bool oversize; // longer than a slot; data holds nothing of it
        // With UdpSocket::EnableArrivalTimes: the system's time of arrival
        // (nanoseconds since the epoch, 0 when not told).
        std::int64_t arrivedNs;
    };

    DatagramSlots(std::size_t count, std::size_t slotSize);
    ~DatagramSlots();

    DatagramSlots(const DatagramSlots &) = delete;
    DatagramSlots &operator=(const DatagramSlots &) = delete;

    std::size_t Count() const { return count; }
    // Datagram i of the last receive, i below that receive's count.
    Datagram At(std::size_t i) const;

private:
    friend class UdpSocket;

    // Buffer for the arrival time of one datagram.
    static constexpr std::size_t ControlSize = 64;

    const std::size_t count;
    const std::size_t slotSize;
    std::vector<std::uint8_t> storage;
    std::vector<mmsghdr> headers;
    std::vector<iovec> vectors;
    std::vector<sockaddr_in> sources;
    std::vector<std::uint8_t> controls;
};

} // namespace platform
