#pragma once

#include "UdpSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct mmsghdr;
struct iovec;
struct sockaddr_in;

namespace platform {

// Places for several datagrams of up to slotSize bytes each, side by side in
// memory of the caller's, filled by one UdpSocket::ReceiveMany: a receiver
// under a flood then pays one system call for all the datagrams already
// waiting, not one each.
class DatagramSlots {
public:
    struct Datagram {
        const std::uint8_t *data;
        std::size_t length;
        SocketAddress from;
        bool oversize; // longer than a slot; data holds nothing of it
    };

    DatagramSlots(std::size_t count, std::size_t slotSize);
    ~DatagramSlots();

    DatagramSlots(const DatagramSlots &) = delete;
    DatagramSlots &operator=(const DatagramSlots &) = delete;

    std::size_t Count() const { return count; }
    std::size_t Bytes() const { return count * slotSize; }
    // The next receive writes into memory, which holds at least Bytes().
    void Place(std::uint8_t *memory);
    // Datagram i of the last receive, i below that receive's count.
    Datagram At(std::size_t i) const;

private:
    friend class UdpSocket;

    const std::size_t count;
    const std::size_t slotSize;
    std::uint8_t *base = nullptr;
    std::vector<mmsghdr> headers;
    std::vector<iovec> vectors;
    std::vector<sockaddr_in> sources;
};

} // namespace platform
