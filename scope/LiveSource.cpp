// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiveSource.h"

#include "OpenBound.h"

namespace scope {
namespace {

// A second of both buses saturated, and more: the window's timer is never
// that late, so that the queue never makes the receive thread wait.
constexpr std::size_t QueueLimitBytes = 32 * 1024 * 1024;

std::shared_ptr<platform::UdpSocket> Bound(std::uint16_t hostPort)
{
    platform::Expected<std::shared_ptr<platform::UdpSocket>> socket = platform::OpenBound(
        {0, hostPort},
        QStringLiteral("Host port %1 is taken by another program. Choose a free one in the Host port field, and set "
                       "the gateway to send there (Host UDP port in corvane-config).")
            .arg(hostPort));
    if (!socket)
        throw ConnectError(socket.Error());
    return std::move(*socket);
}

} // namespace

LiveSource::LiveSource(const platform::GatewayAddress &gatewayAddress, std::uint16_t hostPort)
    : gateway(gatewayAddress), socket(Bound(hostPort)), queue(QueueLimitBytes)
{
    receiver = std::make_unique<traffic::GatewayReceiver>(
        socket, gateway.Channel(0),
        [this](const traffic::RecordRun *runs, std::size_t count) { queue.Push(runs, count); });
}

LiveSource::~LiveSource()
{
    // A receive thread waiting on a full queue goes on; releasing the
    // socket then ends it.
    queue.Close();
    socket->Release();
    receiver.reset();
}

} // namespace scope
