// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Exceptions.h"
#include "GatewayChannel.h"
#include "GatewayReceiver.h"
#include "MessageTable.h"
#include "RecordQueue.h"

#include <memory>
#include <vector>

namespace scope {

// A gateway that could not be listened to: the host port taken, no socket.
class ConnectError : public platform::Exception {
public:
    using Exception::Exception;
};

// Both channels of a gateway, live: the receive thread copies each datagram's
// records into a bounded queue, and the window takes all that waits from its
// timer, so that the socket never waits for the window. While the window is
// behind by more than the queue holds, the system's receive buffer takes
// the rest, and what that drops is counted (Drops).
class LiveSource {
public:
    // Binds the host port on every local address. Throws ConnectError.
    LiveSource(const platform::GatewayAddress &gateway, std::uint16_t hostPort);
    // Stops the receive thread.
    ~LiveSource();
    LiveSource(const LiveSource &) = delete;
    LiveSource &operator=(const LiveSource &) = delete;

    // Hands every frame that waits to add, in the order received.
    template <class Add>
    void Drain(Add add);

    // Datagrams the system dropped on the socket.
    std::uint32_t Drops() const { return socket->Drops(); }
    const std::shared_ptr<platform::UdpSocket> &Socket() const { return socket; }

private:
    platform::GatewayAddress gateway;
    std::shared_ptr<platform::UdpSocket> socket;
    traffic::RecordQueue queue;
    std::unique_ptr<traffic::GatewayReceiver> receiver;
    std::vector<std::uint8_t> taken;
};

template <class Add>
void LiveSource::Drain(Add add)
{
    queue.TakeWaiting(taken);
    traffic::RecordQueue::ForEachRun(taken, [&](std::size_t, int channel, const std::uint8_t *records,
                                                std::size_t count, std::int64_t arrivedNs) {
        for (std::size_t i = 0; i < count; ++i)
            add(TimedFrame{channel, arrivedNs, protocol::FromRecord(records + i * protocol::FrameSize)});
    });
}

} // namespace scope
