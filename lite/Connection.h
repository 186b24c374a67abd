// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <memory>

namespace lite {

// The connection state of the process: one set only, written by the window
// thread at connect, before the receive thread starts. The receive thread
// takes its own share of the socket at its start and uses nothing else, so a
// thread that is still finishing never touches a later connection's socket.

// The one UDP socket, bound to the host port; null while none is open.
extern std::shared_ptr<platform::UdpSocket> g_udpSocket;
// Every local address at the host port.
extern platform::SocketAddress g_hostAddr;
// The device address at port P (CAN0) and P + 1 (CAN1).
extern platform::SocketAddress g_can0Addr;
extern platform::SocketAddress g_can1Addr;

} // namespace lite
