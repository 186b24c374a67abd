// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GatewayChannel.h"
#include "UdpSocket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace traffic {

// The records of one datagram from a gateway, still in the receive buffer.
struct RecordRun {
    int channel;
    const std::uint8_t *records;
    std::size_t count;
    std::int64_t arrivedNs; // the system's time of arrival, ns since the epoch
    std::size_t gateway = 0; // its gateway's number in the receiver
};

// The receive thread of one socket bound for the traffic of a set of
// gateways (one, most often), all sending to its port: takes every datagram
// off it, drops what is no whole run of 1 to 1000 records or does not come
// from a gateway's address and its CAN0 or CAN1 port, and hands the rest of
// each receive to the sink, on this thread, in the order received, each run
// with its gateway and channel. The runs point into the receive buffer and
// are valid during the call only. It ends when the socket is released.
// The set may change while it runs: each receive is told apart by the set
// as it was when the receive ended.
class GatewayReceiver {
public:
    using Sink = std::function<void(const RecordRun *runs, std::size_t count)>;

    // gateways: their addresses and CAN0 ports, numbered 0 and on in this
    // order; where two share a channel's port (PortsOverlap), the lower
    // number takes it. Raises the socket's receive buffer and asks for
    // arrival times. The socket's Drops() tells what the system dropped.
    GatewayReceiver(std::shared_ptr<platform::UdpSocket> socket, const std::vector<platform::GatewayAddress> &gateways,
                    Sink sink);
    // One gateway, by its address and CAN0 port.
    GatewayReceiver(std::shared_ptr<platform::UdpSocket> socket, platform::SocketAddress gateway, Sink sink);
    // Waits for the thread, which ends at once once the socket is released.
    ~GatewayReceiver() { Wait(); }
    void Wait();

    GatewayReceiver(const GatewayReceiver &) = delete;
    GatewayReceiver &operator=(const GatewayReceiver &) = delete;

    // Datagrams taken from here on are told apart by this CAN0 port of the
    // gateway of that number.
    void ClassifyBy(std::uint16_t devicePort, std::size_t gateway = 0);
    // Adds a gateway to the set from the next receive on and gives its
    // number, the next after every one given so far: a number never names
    // another gateway, so that runs of a receive that ended before a
    // removal are known for the removed gateway's.
    std::size_t Add(const platform::GatewayAddress &gateway);
    // Takes the gateway of that number out of the set from the next receive
    // on.
    void Remove(std::size_t gateway);
    // Datagrams dropped because another sender than the gateways' CAN0 and
    // CAN1 ports sent them (a wrong gateway address or device port shows
    // here), and the first of those senders; none while there were none.
    std::uint64_t Strangers() const { return strangers.load(std::memory_order_relaxed); }
    std::optional<platform::SocketAddress> FirstStranger() const;

private:
    // A sender's address and port, and what its datagrams are.
    struct Source {
        std::uint64_t key; // address << 16 | port
        std::size_t gateway; // its number
        int channel;
        bool operator<(const Source &other) const { return key < other.key; }
    };
    // The sorted table of the gateways' ports, made on the receive thread
    // whenever the set changed.
    void MakeTable(std::vector<Source> &table);
    void Run(platform::UdpSocket &socket, const Sink &sink);

    // A change of the set or its ports is counted after it is made, so
    // that the receive thread makes its table anew.
    void Changed() { changes.fetch_add(1, std::memory_order_release); }

    std::mutex gatewaysMutex;
    std::map<std::size_t, platform::GatewayAddress> gateways; // by number
    std::size_t nextNumber = 0;
    std::atomic<std::uint64_t> changes{0};
    std::atomic<std::uint64_t> strangers{0};
    std::atomic<std::uint64_t> firstStranger{0}; // its address and port, 0 for none

    std::thread thread;
};

// The kernel's receive buffer asked for, so that a burst waits there while the
// receive thread is descheduled.
constexpr int ReceiveBufferBytes = 8 * 1024 * 1024;

} // namespace traffic
