// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace bench {

// Plays a bench of gateways under load: eight of them at 127.0.0.2 to
// 127.0.0.9, each sending from its CAN0 and CAN1 ports P and P + 1, sixteen
// sockets in all, one zero-byte frame a datagram, to 127.0.0.1:to, paced to
// a rate of datagrams per second shared evenly, for a bounded time. Gateway
// processes could not offer the rate on this machine: it sends on one
// thread a core (SendingThreads, one socket each at least), each handing
// the system a batch a call (sendmmsg) for its share of the sockets.
class GatewaysBlaster {
public:
    static constexpr int Gateways = 8;

    GatewaysBlaster();
    ~GatewaysBlaster();

    // Zero when no port pair was free on all eight addresses.
    std::uint16_t DevicePort() const { return devicePort; }
    // "127.0.0.2:P/any" and on: the dump's channel names.
    QStringList ChannelNames() const;
    void Start(std::uint16_t to, double datagramsPerSecond, std::chrono::milliseconds duration);
    void Wait();
    std::uint64_t RecordsSent() const;
    // The longest of the threads' sending times.
    double SecondsTaken() const;

private:
    struct Sender {
        std::vector<std::shared_ptr<platform::UdpSocket>> sockets;
        std::atomic<std::uint64_t> datagramsSent{0};
        double seconds = 0;
        std::thread thread;
    };
    void Run(Sender &sender, std::uint16_t to, double ratePerSocket, std::chrono::milliseconds duration);

    std::vector<std::unique_ptr<Sender>> senders;
    std::uint16_t devicePort = 0;
};

} // namespace bench
