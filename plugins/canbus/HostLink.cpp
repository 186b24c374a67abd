// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostLink.h"

#include "AddressText.h"
#include "FerrixKeys.h"
#include "OpenBound.h"
#include "SystemError.h"
#include "UdpSocket.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <map>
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
    : hostPort(hostPort), socket(std::move(socket)),
      receiver(std::make_unique<traffic::GatewayReceiver>(
          this->socket, std::vector<platform::GatewayAddress>{},
          [this](const traffic::RecordRun *runs, std::size_t count) { Deliver(runs, count); }))
{
}

HostLink::~HostLink()
{
    socket->Release();
    receiver.reset();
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
            if (platform::PortsOverlap(other.gateway, gateway))
                return platform::Failure{
                    QStringLiteral("the gateways at %1 and %2 share a port, so host port %3 cannot tell their "
                                   "frames apart; give one of them device ports of its own")
                        .arg(other.gateway.Text(), gateway.Text())
                        .arg(hostPort)};
        }
        routes.push_back({gateway, receiver->Add(gateway), {}});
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
    if (route->inboxes[0].empty() && route->inboxes[1].empty()) {
        receiver->Remove(route->number);
        routes.erase(routes.begin() + (route - routes.data()));
    }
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

void HostLink::Deliver(const traffic::RecordRun *runs, std::size_t count)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Runs of one gateway come in streams: its route is tried first.
    const Route *route = nullptr;
    for (const traffic::RecordRun *run = runs; run != runs + count; ++run) {
        if (!route || route->number != run->gateway) {
            const auto found = std::find_if(routes.begin(), routes.end(),
                                            [&](const Route &candidate) { return candidate.number == run->gateway; });
            if (found == routes.end())
                continue;
            route = &*found;
        }
        for (const std::shared_ptr<ChannelInbox> &inbox : route->inboxes[std::size_t(run->channel)])
            inbox->Push(run->records, run->count, run->arrivedNs);
    }
}

} // namespace canbus
