#pragma once

#include "TesterConnection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace tester {

class TrafficQueue;

// The receive thread of one connection: takes every datagram off the
// connection's socket, drops what is no whole run of 1 to 1000 records or does
// not come from the device address and its CAN0 or CAN1 port, and queues the
// rest for the window. It ends when the connection's socket is released.
class Receiver {
public:
    Receiver(std::shared_ptr<const TesterConnection> connection,
             std::shared_ptr<TrafficQueue> queue);
    // Waits for the thread, which ends at once once the socket is released.
    ~Receiver();

    // Datagrams taken from here on are told apart by this device port; the
    // connection's own until then.
    void ClassifyBy(std::uint16_t devicePort);

    Receiver(const Receiver &) = delete;
    Receiver &operator=(const Receiver &) = delete;

private:
    std::atomic<std::uint16_t> devicePort;
    std::thread thread;
};

// The kernel's receive buffer asked for, so that a burst waits there while the
// receive thread is descheduled.
constexpr int ReceiveBufferBytes = 8 * 1024 * 1024;

} // namespace tester
