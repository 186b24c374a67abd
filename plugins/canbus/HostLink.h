// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "ChannelInbox.h"
#include "Expected.h"
#include "GatewayChannel.h"
#include "GatewayReceiver.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace canbus {

// The socket at one host port and the receiver that takes the gateways'
// datagrams off it. Every gateway of a bench may send to the one host port,
// and only one socket can hold a port, so every device of this process at
// that port shares one link, whichever gateway it is a channel of; the
// receiver's set of gateways is those of the link's devices, and each run of
// records goes to the devices of its gateway and channel. The last device
// to let go closes it.
class HostLink {
public:
    // The link at hostPort: the one other devices of this process use, or a
    // new one. Refused, naming the port, when another program holds it.
    // While the port is lent, waits until it is given back.
    static platform::Expected<std::shared_ptr<HostLink>> Acquire(std::uint16_t hostPort);
    // Lends hostPort to a configuration exchange of this process, which
    // binds it for a while, when no device uses it and it is not lent
    // already; true when lent. GiveBack ends the loan.
    static bool Lend(std::uint16_t hostPort);
    static void GiveBack(std::uint16_t hostPort);
    // Whether hostPort is lent now, and waiting until it is not.
    static bool Lent(std::uint16_t hostPort);
    static void AwaitReturn(std::uint16_t hostPort);
    // Lets go of link and empties it; when it was the last, the socket is
    // closed and the thread has ended on return.
    static void Release(std::shared_ptr<HostLink> &link);

    ~HostLink();
    HostLink(const HostLink &) = delete;
    HostLink &operator=(const HostLink &) = delete;

    // Records of the gateway's channel go to inbox from now on, until it is
    // detached. Refused, naming both, when the gateway's two ports and
    // those of another gateway at the same address overlap, as the link
    // could not tell their datagrams apart.
    platform::Expected<void> Attach(const platform::GatewayAddress &gateway, int channel,
                                    std::shared_ptr<ChannelInbox> inbox);
    void Detach(const platform::GatewayAddress &gateway, int channel, const ChannelInbox *inbox);

    // Sends count records, one datagram each, to the gateway's port of
    // channel, in as few system calls as it can, until the system refuses
    // one. Returns how many went out, fewer than count when the system
    // refused the next, which the next call offers again; the refusal when
    // it refused the first. The records that went out reach every inbox of
    // that gateway's channel but sender's too, received at sentNs, as the
    // frames one socket sends reach the other sockets on its SocketCAN
    // interface.
    platform::Expected<std::size_t> Send(const platform::GatewayAddress &gateway, int channel,
                                         const protocol::TCanFrame *records, std::size_t count,
                                         const ChannelInbox *sender, std::int64_t sentNs);

private:
    // The devices of one gateway, by channel, and the gateway's number in
    // the receiver.
    struct Route {
        platform::GatewayAddress gateway;
        std::size_t number;
        std::array<std::vector<std::shared_ptr<ChannelInbox>>, 2> inboxes;
    };

    HostLink(std::uint16_t hostPort, std::shared_ptr<platform::UdpSocket> socket);
    Route *RouteOf(const platform::GatewayAddress &gateway);
    // Each run of a receive into the inboxes of its gateway and channel, on
    // the receive thread; runs of a gateway no device has any more are
    // dropped.
    void Deliver(const traffic::RecordRun *runs, std::size_t count);

    const std::uint16_t hostPort;
    const std::shared_ptr<platform::UdpSocket> socket;
    std::mutex mutex;
    // A few gateways a bench: looked through in order.
    std::vector<Route> routes;
    // Last, so that its thread ends before what it uses goes.
    std::unique_ptr<traffic::GatewayReceiver> receiver;
};

} // namespace canbus
