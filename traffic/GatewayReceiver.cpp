// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayReceiver.h"

#include "CanFrame.h"
#include "DatagramSlots.h"
#include "ThreadPriority.h"

#include <chrono>
#include <pthread.h>
#include <vector>

namespace traffic {
namespace {

// Datagrams taken off the socket in one call, at most.
constexpr std::size_t DatagramsPerReceive = 64;

// How long the thread lets datagrams gather after a receive that did not
// fill its batch. Under a stream it then takes dozens each time it wakes
// instead of being woken for each one, which would preempt the thread that
// uses them each time. A datagram after a quiet spell is still taken at once, and one in a
// stream at most this much later.
constexpr std::chrono::microseconds Gather(200);

} // namespace

GatewayReceiver::GatewayReceiver(std::shared_ptr<platform::UdpSocket> socket,
                                 platform::SocketAddress gateway, Sink sink)
    : devicePort(gateway.port)
{
    socket->SetReceiveBuffer(ReceiveBufferBytes);
    socket->EnableArrivalTimes();
    thread = std::thread([this, socket = std::move(socket), ip = gateway.ip, sink = std::move(sink)] {
        Run(*socket, ip, sink);
    });
}

void GatewayReceiver::Wait()
{
    if (thread.joinable())
        thread.join();
}

std::optional<platform::SocketAddress> GatewayReceiver::FirstStranger() const
{
    const std::uint64_t first = firstStranger.load(std::memory_order_relaxed);
    if (first == 0)
        return std::nullopt;
    return platform::SocketAddress{std::uint32_t(first >> 16), std::uint16_t(first & 0xFFFF)};
}

void GatewayReceiver::ClassifyBy(std::uint16_t port)
{
    devicePort.store(port, std::memory_order_relaxed);
}

void GatewayReceiver::Run(platform::UdpSocket &socket, std::uint32_t gatewayIp,
                          const Sink &sink)
{
    pthread_setname_np(pthread_self(), "receiver");
    platform::RaiseThreadPriority();
    // The same buffers take every receive, so the kernel writes into memory
    // that is already mapped and warm however long a flood lasts.
    platform::DatagramSlots batch(DatagramsPerReceive, protocol::DatagramBufferSize);
    std::vector<RecordRun> accepted;
    accepted.reserve(batch.Count());
    for (;;) {
        const platform::Received got = socket.ReceiveMany(batch);
        if (got.status == platform::Received::Released)
            return;
        if (got.status != platform::Received::Datagram)
            continue;
        const std::uint16_t port = devicePort.load(std::memory_order_relaxed);
        accepted.clear();
        for (std::size_t i = 0; i < got.length; ++i) {
            const platform::DatagramSlots::Datagram datagram = batch.At(i);
            const int channel =
                datagram.from.ip == gatewayIp ? protocol::ChannelOfPort(datagram.from.port, port) : -1;
            if (channel < 0) {
                if (strangers.fetch_add(1, std::memory_order_relaxed) == 0)
                    firstStranger.store(std::uint64_t(datagram.from.ip) << 16 | datagram.from.port,
                                        std::memory_order_relaxed);
                continue;
            }
            const protocol::FrameRun records = protocol::SplitDatagram(datagram.data, datagram.length);
            if (!datagram.oversize && records.count != 0)
                accepted.push_back({channel, records.data, records.count, datagram.arrivedNs});
        }
        if (!accepted.empty())
            sink(accepted.data(), accepted.size());
        if (got.length < batch.Count())
            std::this_thread::sleep_for(Gather);
    }
}

} // namespace traffic
