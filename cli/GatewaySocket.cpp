// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewaySocket.h"

#include "AddressText.h"
#include "CanFrame.h"
#include "Errors.h"
#include "GatewayReceiver.h"
#include "SystemError.h"

#include <cerrno>

namespace cli {
namespace {

std::shared_ptr<platform::UdpSocket> OpenBound(const GatewayAddress &gateway, std::uint16_t port,
                                               int receiveBuffer = 0)
{
    std::shared_ptr<platform::UdpSocket> socket = platform::UdpSocket::Open();
    if (!socket)
        throw RunError(QStringLiteral("no UDP socket: %1").arg(platform::SystemErrorText(errno)));
    if (receiveBuffer > 0)
        socket->SetReceiveBuffer(receiveBuffer);
    if (!socket->Bind(port, gateway.bind)) {
        const int error = errno;
        // The one port that config and dump share by default, 4800, is the
        // one a newcomer finds taken.
        const QString hint = error == EADDRINUSE
            ? QStringLiteral("; another program takes the gateway's traffic there (a corvane-cli dump or "
                             "config perhaps): -P PORT listens at another port, to which config set "
                             "host_port=PORT sends the traffic")
            : QString();
        throw RunError(QStringLiteral("cannot bind to %1: %2%3")
                           .arg(platform::AddressText(platform::SocketAddress{gateway.bind, port}),
                                platform::SystemErrorText(error), hint));
    }
    return socket;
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
