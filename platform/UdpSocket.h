// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Addresses.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class DatagramSlots;

// An IPv4 socket address: ip in network byte order, port in host order.
using SocketAddress = protocol::UdpAddress;

// The address that inet_addr makes of text: network byte order, all ones
// (INADDR_NONE) for a text that is no address.
std::uint32_t InetAddr(const QString &text);

// Outcome of one receive.
struct Received {
    enum Status { Datagram, Oversize, Failed, Released };
    Status status = Failed;
    std::size_t length = 0; // bytes in the buffer when status is Datagram
};

// A blocking UDP socket, shared by the threads of one connection. Release()
// shuts it down, which wakes a receive waiting on it at once and makes every
// later send and receive fail; the descriptor itself is closed when the last
// owner lets go, so a late thread can never touch a descriptor number that a
// later connection has been given. Its calls fail as the system's do (null,
// false or a short count, with errno), as they serve hot paths and the plugin.
class UdpSocket {
public:
    // A new unbound socket, or null when the system refuses one.
    static std::shared_ptr<UdpSocket> Open();
    ~UdpSocket();

    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    // Binds to port on ip (network byte order; 0, the default, is every local
    // address; port 0: the system chooses), without sharing the port with any
    // other socket.
    bool Bind(std::uint16_t port, std::uint32_t ip = 0);
    std::uint16_t LocalPort() const;

    // Asks the system for a receive buffer of at least bytes.
    void SetReceiveBuffer(int bytes);
    // Asks the system to stamp every datagram ReceiveMany takes with the time
    // it arrived.
    void EnableArrivalTimes();

    // Sends one datagram; false when the system refuses it.
    bool SendTo(const void *data, std::size_t size, const SocketAddress &to);

    // The most datagrams SendMany hands the system in one call.
    static constexpr std::size_t SendBatch = 64;
    // Sends count datagrams of size bytes each, in order, datagram i read from
    // data + i * stride (stride 0 sends one datagram count times), in calls
    // of up to SendBatch. Returns how many went out: fewer than count when the
    // system refused the next one.
    std::size_t SendMany(const void *data, std::size_t size, std::size_t stride, std::size_t count,
                         const SocketAddress &to);

    // Waits up to timeoutMs (0: not at all) for a datagram to arrive; true
    // when one is waiting or the socket has been released, so that the next
    // receive returns at once.
    bool WaitForDatagram(int timeoutMs);

    // Waits for one datagram. A datagram longer than size is never presented
    // as one: it is consumed and reported as Oversize.
    Received ReceiveFrom(void *buffer, std::size_t size, SocketAddress &from);
    // Waits for one datagram, then takes as many more as are already waiting
    // and fit in batch, without waiting again. Datagram's length is the number
    // of slots filled.
    Received ReceiveMany(DatagramSlots &batch);

    // Datagrams the system has dropped on this socket so far, most because
    // its receive buffer was full: the one reading of the drop count, good at
    // any moment, also while nothing arrives.
    std::uint32_t Drops() const;

    void Release();
    bool IsReleased() const { return released.load(); }

private:
    explicit UdpSocket(int fd) : fd(fd) {}

    const int fd;
    std::atomic<bool> released{false};
};

} // namespace platform
