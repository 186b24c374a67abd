// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenBound.h"

#include "AddressText.h"
#include "SystemError.h"

#include <cerrno>

namespace platform {

Expected<std::shared_ptr<UdpSocket>> OpenBound(SocketAddress at, const QString &taken, int receiveBuffer)
{
    std::shared_ptr<UdpSocket> socket = UdpSocket::Open();
    if (!socket)
        return Failure{QStringLiteral("no UDP socket: %1").arg(SystemErrorText(errno))};
    if (receiveBuffer > 0)
        socket->SetReceiveBuffer(receiveBuffer);
    if (!socket->Bind(at.port, at.ip)) {
        const int error = errno;
        const QString refusal = QStringLiteral("cannot bind %1: %2").arg(AddressText(at), SystemErrorText(error));
        return Failure{error == EADDRINUSE && !taken.isEmpty() ? refusal + QStringLiteral("; ") + taken : refusal};
    }
    return socket;
}

} // namespace platform
