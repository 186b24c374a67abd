#include "GatewaySocket.h"

#include "CanFrame.h"
#include "Errors.h"
#include "GatewayReceiver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>

namespace cli {
namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

std::shared_ptr<platform::UdpSocket> OpenBound(const GatewayAddress &gateway, std::uint16_t port,
                                               int receiveBuffer = 0)
{
    std::shared_ptr<platform::UdpSocket> socket = platform::UdpSocket::Open();
    if (!socket)
        throw RunError(QStringLiteral("no UDP socket: %1").arg(SystemError(errno)));
    if (receiveBuffer > 0)
        socket->SetReceiveBuffer(receiveBuffer);
    if (!socket->Bind(port, gateway.bind))
        throw RunError(QStringLiteral("cannot bind to %1: %2")
                           .arg(AddressText({gateway.bind, port}), SystemError(errno)));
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
        throw RunError(QStringLiteral("sending to %1 failed: %2").arg(AddressText(to), SystemError(errno)));
}

QString AddressText(const platform::SocketAddress &address)
{
    char text[INET_ADDRSTRLEN] = {};
    const in_addr ip{address.ip};
    ::inet_ntop(AF_INET, &ip, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(address.port);
}

} // namespace cli
