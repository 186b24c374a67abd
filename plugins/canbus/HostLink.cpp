// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostLink.h"

#include "AddressText.h"
#include "GatewayReceiver.h"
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

platform::Expected<std::shared_ptr<HostLink>> HostLink::Acquire(std::uint16_t hostPort,
                                                                const platform::GatewayAddress &gateway)
{
    std::unique_lock<std::mutex> lock(registryMutex);
    givenBack.wait(lock, [hostPort] { return lent.count(hostPort) == 0; });
    if (std::shared_ptr<HostLink> link = links[hostPort].lock()) {
        if (link->ip == gateway.ip && link->devicePort == gateway.devicePort)
            return link;
        return platform::Failure{QStringLiteral("host port %1 already takes the traffic of the gateway at %2 in "
                                                "this program; give %3 another host port")
                                     .arg(hostPort)
                                     .arg(platform::AddressText(platform::SocketAddress{link->ip, link->devicePort}),
                                          gateway.Text())};
    }
    std::shared_ptr<platform::UdpSocket> socket = platform::UdpSocket::Open();
    if (!socket || !socket->Bind(hostPort)) {
        const int reason = errno;
        return platform::Failure{reason == EADDRINUSE
                                     ? QStringLiteral("host port %1 is in use by another program").arg(hostPort)
                                     : QStringLiteral("cannot listen on host port %1: %2")
                                           .arg(hostPort)
                                           .arg(platform::SystemErrorText(reason))};
    }
    std::shared_ptr<HostLink> link(new HostLink(hostPort, gateway, std::move(socket)));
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

HostLink::HostLink(std::uint16_t hostPort, const platform::GatewayAddress &gateway,
                   std::shared_ptr<platform::UdpSocket> socket)
    : hostPort(hostPort), ip(gateway.ip), devicePort(gateway.devicePort), socket(std::move(socket))
{
    receiver = std::make_unique<traffic::GatewayReceiver>(
        this->socket, platform::SocketAddress{ip, devicePort},
        [this](const traffic::RecordRun *runs, std::size_t count) { Dispatch(runs, count); });
}

HostLink::~HostLink()
{
    socket->Release();
    receiver.reset();
}

void HostLink::Attach(int channel, std::shared_ptr<ChannelInbox> inbox)
{
    const std::lock_guard<std::mutex> lock(mutex);
    inboxes[std::size_t(channel)].push_back(std::move(inbox));
}

void HostLink::Detach(int channel, const ChannelInbox *inbox)
{
    const std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::shared_ptr<ChannelInbox>> &attached = inboxes[std::size_t(channel)];
    for (auto it = attached.begin(); it != attached.end(); ++it) {
        if (it->get() == inbox) {
            attached.erase(it);
            return;
        }
    }
}

platform::Expected<std::size_t> HostLink::Send(int channel, const protocol::TCanFrame *records, std::size_t count,
                                               const ChannelInbox *sender, std::int64_t sentNs)
{
    const platform::SocketAddress to{ip, protocol::ChannelPort(devicePort, channel)};
    const std::size_t sent = socket->SendMany(records, protocol::FrameSize, sizeof(protocol::TCanFrame), count, to);
    if (sent == 0 && count > 0)
        return platform::Failure{QStringLiteral("sending to port %1 of the gateway failed: %2")
                                     .arg(to.port)
                                     .arg(platform::SystemErrorText(errno))};
    static_assert(sizeof(protocol::TCanFrame) == protocol::FrameSize, "records lie back to back");
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(records);
    const std::lock_guard<std::mutex> lock(mutex);
    for (const std::shared_ptr<ChannelInbox> &inbox : inboxes[std::size_t(channel)]) {
        if (inbox.get() == sender)
            continue;
        for (std::size_t first = 0; first < sent; first += protocol::MaxFramesPerDatagram)
            inbox->Push(bytes + first * protocol::FrameSize,
                        std::min(sent - first, protocol::MaxFramesPerDatagram), sentNs);
    }
    return sent;
}

void HostLink::Dispatch(const traffic::RecordRun *runs, std::size_t count)
{
    const std::lock_guard<std::mutex> lock(mutex);
    for (const traffic::RecordRun *run = runs; run != runs + count; ++run) {
        for (const std::shared_ptr<ChannelInbox> &inbox : inboxes[std::size_t(run->channel)])
            inbox->Push(run->records, run->count, run->arrivedNs);
    }
}

} // namespace canbus
