// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewaySocket.h"

#include "AddressText.h"
#include "CanFrame.h"
#include "Errors.h"
#include "GatewayReceiver.h"
#include "OpenBound.h"
#include "SystemError.h"

#include <cerrno>

namespace cli {
namespace {

std::shared_ptr<platform::UdpSocket> OpenBound(const GatewayAddress &gateway, std::uint16_t port,
                                               int receiveBuffer = 0)
{
    // The one port that config and dump share by default, 4800, is the one
    // a newcomer finds taken.
    platform::Expected<std::shared_ptr<platform::UdpSocket>> socket = platform::OpenBound(
        {gateway.bind, port},
        QStringLiteral("another program takes the gateway's traffic there (a corvane-cli dump or config perhaps): "
                       "-P PORT listens at another port, to which config set host_port=PORT sends the traffic"),
        receiveBuffer);
    if (!socket)
        throw RunError(socket.Error());
    return std::move(*socket);
}

} // namespace

std::shared_ptr<platform::UdpSocket> OpenSendSocket(const GatewayAddress &gateway)
{
    return OpenBound(gateway, 0);
}

std::shared_ptr<platform::UdpSocket> OpenReceiveSocket(const GatewayAddress &gateway)
{
    // The large buffer is there before the first datagram can arrive.
    return OpenBound(gateway, gateway.hostPort, traffic::ReceiveBufferBytes);
}

void SendRecords(platform::UdpSocket &socket, const platform::SocketAddress &to,
                 const std::uint8_t *records, std::size_t stride, std::size_t count)
{
    if (socket.SendMany(records, protocol::FrameSize, stride, count, to) != count)
        throw RunError(QStringLiteral("sending to %1 failed: %2").arg(platform::AddressText(to), platform::SystemErrorText(errno)));
}

} // namespace cli
