// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace traffic {

// The records of one datagram from the gateway, still in the receive buffer.
struct RecordRun {
    int channel;
    const std::uint8_t *records;
    std::size_t count;
    std::int64_t arrivedNs; // the system's time of arrival, ns since the epoch
};

// The receive thread of one socket bound for a gateway's traffic: takes every
// datagram off it, drops what is no whole run of 1 to 1000 records or does not
// come from the gateway's address and its CAN0 or CAN1 port, and hands the
// rest of each receive to the sink, on this thread, in the order received.
// The runs point into the receive buffer and are valid during the call only.
// It ends when the socket is released.
class GatewayReceiver {
public:
    using Sink = std::function<void(const RecordRun *runs, std::size_t count)>;

    // gateway: its address and CAN0 port. Raises the socket's receive buffer
    // and asks for arrival times. The socket's Drops() tells what the system
    // dropped.
    GatewayReceiver(std::shared_ptr<platform::UdpSocket> socket, platform::SocketAddress gateway,
                    Sink sink);
    // Waits for the thread, which ends at once once the socket is released.
    ~GatewayReceiver() { Wait(); }
    void Wait();

    GatewayReceiver(const GatewayReceiver &) = delete;
    GatewayReceiver &operator=(const GatewayReceiver &) = delete;

    // Datagrams taken from here on are told apart by this CAN0 port.
    void ClassifyBy(std::uint16_t devicePort);
    // Datagrams dropped because another sender than the gateway's CAN0 and
    // CAN1 ports sent them (a wrong gateway address or device port shows
    // here), and the first of those senders; none while there were none.
    std::uint64_t Strangers() const { return strangers.load(std::memory_order_relaxed); }
    std::optional<platform::SocketAddress> FirstStranger() const;

private:
    void Run(platform::UdpSocket &socket, std::uint32_t gatewayIp, const Sink &sink);

    std::atomic<std::uint16_t> devicePort;
    std::atomic<std::uint64_t> strangers{0};
    std::atomic<std::uint64_t> firstStranger{0}; // its address and port, 0 for none

    std::thread thread;
};

// The kernel's receive buffer asked for, so that a burst waits there while the
// receive thread is descheduled.
constexpr int ReceiveBufferBytes = 8 * 1024 * 1024;

} // namespace traffic
