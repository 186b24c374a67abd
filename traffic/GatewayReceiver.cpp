// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayReceiver.h"

#include "CanFrame.h"
#include "DatagramSlots.h"
#include "ThreadPriority.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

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

std::uint64_t KeyOf(const platform::SocketAddress &address)
{
    return std::uint64_t(address.ip) << 16 | address.port;
}

} // namespace

GatewayReceiver::GatewayReceiver(std::shared_ptr<platform::UdpSocket> socket,
                                 const std::vector<platform::GatewayAddress> &gateways, Sink sink)
{
    for (const platform::GatewayAddress &gateway : gateways)
        this->gateways.emplace(nextNumber++, gateway);
    socket->SetReceiveBuffer(ReceiveBufferBytes);
    socket->EnableArrivalTimes();
    thread = std::thread([this, socket = std::move(socket), sink = std::move(sink)] { Run(*socket, sink); });
}

GatewayReceiver::GatewayReceiver(std::shared_ptr<platform::UdpSocket> socket, platform::SocketAddress gateway,
                                 Sink sink)
    : GatewayReceiver(std::move(socket), {platform::GatewayAddress{gateway.ip, gateway.port}}, std::move(sink))
{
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

void GatewayReceiver::ClassifyBy(std::uint16_t devicePort, std::size_t gateway)
{
    {
        std::lock_guard lock(gatewaysMutex);
        gateways.at(gateway).devicePort = devicePort;
    }
    Changed();
}

std::size_t GatewayReceiver::Add(const platform::GatewayAddress &gateway)
{
    std::size_t number = 0;
    {
        std::lock_guard lock(gatewaysMutex);
        number = nextNumber++;
        gateways.emplace(number, gateway);
    }
    Changed();
    return number;
}

void GatewayReceiver::Remove(std::size_t gateway)
{
    {
        std::lock_guard lock(gatewaysMutex);
        gateways.erase(gateway);
    }
    Changed();
}

void GatewayReceiver::MakeTable(std::vector<Source> &table)
{
    table.clear();
    std::lock_guard lock(gatewaysMutex);
    for (const auto &[number, gateway] : gateways)
        for (int channel = 0; channel < 2; ++channel)
            table.push_back({KeyOf(gateway.Channel(channel)), number, channel});
    // The lowest number that names a port keeps it.
    std::stable_sort(table.begin(), table.end());
    table.erase(std::unique(table.begin(), table.end(),
                            [](const Source &a, const Source &b) { return a.key == b.key; }),
                table.end());
}

void GatewayReceiver::Run(platform::UdpSocket &socket, const Sink &sink)
{
    pthread_setname_np(pthread_self(), "receiver");
    platform::RaiseThreadPriority();
    // The same buffers take every receive, so the kernel writes into memory
    // that is already mapped and warm however long a flood lasts.
    platform::DatagramSlots batch(DatagramsPerReceive, protocol::DatagramBufferSize);
    std::vector<RecordRun> accepted;
    accepted.reserve(batch.Count());
    std::vector<Source> table;
    std::uint64_t tableMadeAt = changes.load(std::memory_order_acquire);
    MakeTable(table);
    // Runs of one sender come in streams: its table entry is tried first.
    std::size_t last = 0;
    for (;;) {
        const platform::Received got = socket.ReceiveMany(batch);
        if (got.status == platform::Received::Released)
            return;
        if (got.status != platform::Received::Datagram)
            continue;
        if (const std::uint64_t now = changes.load(std::memory_order_acquire); now != tableMadeAt) {
            tableMadeAt = now;
            MakeTable(table);
            last = 0;
        }
        accepted.clear();
        for (std::size_t i = 0; i < got.length; ++i) {
            const platform::DatagramSlots::Datagram datagram = batch.At(i);
            const std::uint64_t key = KeyOf(datagram.from);
            if (last >= table.size() || table[last].key != key) {
                const auto found = std::lower_bound(table.begin(), table.end(), Source{key, 0, 0});
                if (found == table.end() || found->key != key) {
                    if (strangers.fetch_add(1, std::memory_order_relaxed) == 0)
                        firstStranger.store(key, std::memory_order_relaxed);
                    continue;
                }
                last = std::size_t(found - table.begin());
            }
            const protocol::FrameRun records = protocol::SplitDatagram(datagram.data, datagram.length);
            if (!datagram.oversize && records.count != 0)
                accepted.push_back({table[last].channel, records.data, records.count, datagram.arrivedNs,
                                    table[last].gateway});
        }
        if (!accepted.empty())
            sink(accepted.data(), accepted.size());
        if (got.length < batch.Count())
            std::this_thread::sleep_for(Gather);
    }
}

} // namespace traffic
