// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostLink.h"

#include "AddressText.h"
#include "DatagramSlots.h"
#include "FerrixKeys.h"
#include "GatewayReceiver.h"
#include "OpenBound.h"
#include "SystemError.h"
#include "ThreadPriority.h"
#include "UdpSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <pthread.h>
#include <set>

namespace canbus {
namespace {

// The links of this process by host port. A link is destroyed with the
// registry's lock held, so that a new one for its port binds only once the
// old socket is closed.
std::mutex registryMutex;
std::map<std::uint16_t, std::weak_ptr<HostLink>> links;
// Host ports a configuration exchange of this process has bound.
std::set<std::uint16_t> lent;
std::condition_variable givenBack;

// Datagrams taken off the socket in one call, at most.
constexpr std::size_t DatagramsPerReceive = 64;

// How long the thread lets datagrams gather after a receive that did not
// fill its batch: under the streams of several gateways it then takes
// dozens each time it wakes, not one, and preempts the devices' thread that
// much less often. A datagram after a quiet spell is still taken at once.
constexpr std::chrono::microseconds Gather(200);

bool InUse(std::uint16_t hostPort)
{
    const auto entry = links.find(hostPort);
    return entry != links.end() && !entry->second.expired();
}

} // namespace

platform::Expected<std::shared_ptr<HostLink>> HostLink::Acquire(std::uint16_t hostPort)
{
    std::unique_lock<std::mutex> lock(registryMutex);
    givenBack.wait(lock, [hostPort] { return lent.count(hostPort) == 0; });
    if (std::shared_ptr<HostLink> link = links[hostPort].lock())
        return link;
    platform::Expected<std::shared_ptr<platform::UdpSocket>> socket = platform::OpenBound(
        {0, hostPort},
        QStringLiteral("another program holds host port %1: the device's HostPortKey parameter (or %2 in the "
                       "environment) chooses another, to which the gateway's host_port must send")
            .arg(hostPort)
            .arg(QLatin1String(HostPortVariable)),
        traffic::ReceiveBufferBytes);
    if (!socket)
        return platform::Failure{socket.Error()};
    std::shared_ptr<HostLink> link(new HostLink(hostPort, std::move(*socket)));
    links[hostPort] = link;
    return link;
}

bool HostLink::Lend(std::uint16_t hostPort)
{
    const std::lock_guard<std::mutex> lock(registryMutex);
    return !InUse(hostPort) && lent.insert(hostPort).second;
}

void HostLink::GiveBack(std::uint16_t hostPort)
{
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        lent.erase(hostPort);
    }
    givenBack.notify_all();
}

bool HostLink::Lent(std::uint16_t hostPort)
{
    const std::lock_guard<std::mutex> lock(registryMutex);
    return lent.count(hostPort) != 0;
}

void HostLink::AwaitReturn(std::uint16_t hostPort)
{
    std::unique_lock<std::mutex> lock(registryMutex);
    givenBack.wait(lock, [hostPort] { return lent.count(hostPort) == 0; });
}

void HostLink::Release(std::shared_ptr<HostLink> &link)
{
    const std::lock_guard<std::mutex> lock(registryMutex);
    const std::uint16_t port = link->hostPort;
    link.reset();
    const auto entry = links.find(port);
    if (entry != links.end() && entry->second.expired())
        links.erase(entry);
}

HostLink::HostLink(std::uint16_t hostPort, std::shared_ptr<platform::UdpSocket> socket)
    : hostPort(hostPort), socket(std::move(socket))
{
    this->socket->EnableArrivalTimes();
    receiver = std::thread([this] { Receive(); });
}

HostLink::~HostLink()
{
    socket->Release();
    receiver.join();
}

HostLink::Route *HostLink::RouteOf(const platform::GatewayAddress &gateway)
{
    const auto route = std::find_if(routes.begin(), routes.end(),
                                    [&](const Route &candidate) { return candidate.gateway == gateway; });
    return route == routes.end() ? nullptr : &*route;
}

platform::Expected<void> HostLink::Attach(const platform::GatewayAddress &gateway, int channel,
                                          std::shared_ptr<ChannelInbox> inbox)
{
    const std::lock_guard<std::mutex> lock(mutex);
    Route *route = RouteOf(gateway);
    if (!route) {
        for (const Route &other : routes) {
            const int apart = int(other.gateway.devicePort) - int(gateway.devicePort);
            if (other.gateway.ip == gateway.ip && apart >= -1 && apart <= 1)
                return platform::Failure{
                    QStringLiteral("the gateways at %1 and %2 share a port, so host port %3 cannot tell their "
                                   "frames apart; give one of them device ports of its own")
                        .arg(other.gateway.Text(), gateway.Text())
                        .arg(hostPort)};
        }
        routes.push_back({gateway, {}});
        route = &routes.back();
    }
    route->inboxes[std::size_t(channel)].push_back(std::move(inbox));
    return {};
}

void HostLink::Detach(const platform::GatewayAddress &gateway, int channel, const ChannelInbox *inbox)
{
    const std::lock_guard<std::mutex> lock(mutex);
    Route *route = RouteOf(gateway);
    if (!route)
        return;
    std::vector<std::shared_ptr<ChannelInbox>> &attached = route->inboxes[std::size_t(channel)];
    attached.erase(std::remove_if(attached.begin(), attached.end(),
                                  [inbox](const std::shared_ptr<ChannelInbox> &it) { return it.get() == inbox; }),
                   attached.end());
    if (route->inboxes[0].empty() && route->inboxes[1].empty())
        routes.erase(routes.begin() + (route - routes.data()));
}

platform::Expected<std::size_t> HostLink::Send(const platform::GatewayAddress &gateway, int channel,
                                               const protocol::TCanFrame *records, std::size_t count,
                                               const ChannelInbox *sender, std::int64_t sentNs)
{
    const platform::SocketAddress to = gateway.Channel(channel);
    const std::size_t sent = socket->SendMany(records, protocol::FrameSize, sizeof(protocol::TCanFrame), count, to);
    if (sent == 0 && count > 0)
        return platform::Failure{QStringLiteral("sending to %1 failed: %2")
                                     .arg(platform::AddressText(to), platform::SystemErrorText(errno))};
    static_assert(sizeof(protocol::TCanFrame) == protocol::FrameSize, "records lie back to back");
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(records);
    const std::lock_guard<std::mutex> lock(mutex);
    const Route *route = RouteOf(gateway);
    if (!route)
        return sent;
    for (const std::shared_ptr<ChannelInbox> &inbox : route->inboxes[std::size_t(channel)]) {
        if (inbox.get() == sender)
            continue;
        for (std::size_t first = 0; first < sent; first += protocol::MaxFramesPerDatagram)
            inbox->Push(bytes + first * protocol::FrameSize,
                        std::min(sent - first, protocol::MaxFramesPerDatagram), sentNs);
    }
    return sent;
}

void HostLink::Receive()
{
    pthread_setname_np(pthread_self(), "host link");
    platform::RaiseThreadPriority();
    // The same buffers take every receive, so the kernel writes into memory
    // that is already mapped and warm however long a flood lasts.
    platform::DatagramSlots batch(DatagramsPerReceive, protocol::DatagramBufferSize);
    for (;;) {
        const platform::Received got = socket->ReceiveMany(batch);
        if (got.status == platform::Received::Released)
            return;
        if (got.status != platform::Received::Datagram)
            continue;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            for (std::size_t i = 0; i < got.length; ++i)
                Hand(batch.At(i));
        }
        if (got.length < batch.Count())
            std::this_thread::sleep_for(Gather);
    }
}

void HostLink::Hand(const platform::DatagramSlots::Datagram &datagram)
{
    if (datagram.oversize)
        return;
    // A datagram that no device's gateway and channel sent is dropped.
    for (const Route &route : routes) {
        const int channel = route.gateway.ip == datagram.from.ip
            ? protocol::ChannelOfPort(datagram.from.port, route.gateway.devicePort)
            : -1;
        if (channel < 0)
            continue;
        const protocol::FrameRun records = protocol::SplitDatagram(datagram.data, datagram.length);
        if (records.count == 0)
            return;
        for (const std::shared_ptr<ChannelInbox> &inbox : route.inboxes[std::size_t(channel)])
            inbox->Push(records.data, records.count, datagram.arrivedNs);
        return;
    }
}

} // namespace canbus
