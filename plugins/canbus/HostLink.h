// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "ChannelInbox.h"
#include "Expected.h"
#include "GatewayChannel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class UdpSocket;
}
namespace traffic {
class GatewayReceiver;
struct RecordRun;
}

namespace canbus {

// The socket at one host port and the thread that takes the gateway's
// datagrams off it. The gateway sends both its channels to the one host
// port, and only one socket can hold a port, so every device of this process
// at that port shares one link; the last one to let go closes it.
class HostLink {
public:
    // The link at hostPort for gateway's traffic: the one other devices of
    // this process use, or a new one. Refused, naming the port, when another
    // program holds the port or another gateway's devices use it here. While
    // the port is lent, waits until it is given back.
    static platform::Expected<std::shared_ptr<HostLink>> Acquire(std::uint16_t hostPort,
                                                                 const platform::GatewayAddress &gateway);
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

    // Records of channel go to inbox from now on, until it is detached.
    void Attach(int channel, std::shared_ptr<ChannelInbox> inbox);
    void Detach(int channel, const ChannelInbox *inbox);

    // Sends count records, one datagram each, to the gateway's port of
    // channel, in as few system calls as it can, until the system refuses
    // one. Returns how many went out, fewer than count when the system
    // refused the next, which the next call offers again; the refusal when
    // it refused the first. The records that went out reach every inbox of
    // channel but sender's too, received at sentNs, as the frames one socket
    // sends reach the other sockets on its SocketCAN interface.
    platform::Expected<std::size_t> Send(int channel, const protocol::TCanFrame *records, std::size_t count,
                                         const ChannelInbox *sender, std::int64_t sentNs);

private:
    HostLink(std::uint16_t hostPort, const platform::GatewayAddress &gateway,
             std::shared_ptr<platform::UdpSocket> socket);
    void Dispatch(const traffic::RecordRun *runs, std::size_t count);

    const std::uint16_t hostPort;
    const std::uint32_t ip;
    const std::uint16_t devicePort;
    const std::shared_ptr<platform::UdpSocket> socket;
    std::mutex mutex;
    std::array<std::vector<std::shared_ptr<ChannelInbox>>, 2> inboxes;
    // Last, so that it is gone before what its thread uses.
    std::unique_ptr<traffic::GatewayReceiver> receiver;
};

} // namespace canbus
