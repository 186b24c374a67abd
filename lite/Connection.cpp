// SPDX-License-Identifier: GPL-3.0-or-later
#include "Connection.h"

namespace lite {

std::shared_ptr<platform::UdpSocket> g_udpSocket;
platform::SocketAddress g_hostAddr;
platform::SocketAddress g_can0Addr;
platform::SocketAddress g_can1Addr;

} // namespace lite
