// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Expected.h"
#include "UdpSocket.h"

#include <QString>
#include <memory>

namespace platform {

// A UDP socket bound to at (ip 0: every local address; port 0: any free
// one), its receive buffer raised to receiveBuffer bytes first where that
// is not 0, so that it is there before the first datagram can arrive.
// Refused as "cannot bind ADDRESS:PORT: REASON"; where another socket holds
// the port, "; " and taken follow, which the calling program words to say
// how to choose another port there (its option or field).
Expected<std::shared_ptr<UdpSocket>> OpenBound(SocketAddress at, const QString &taken, int receiveBuffer = 0);

} // namespace platform
