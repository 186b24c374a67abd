// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace testsupport {

// A UDP port that is free on every local address right now, for a program
// that a test starts to bind; never one the system gives to unbound sockets,
// nor one given to another test process that still runs.
quint16 FreeUdpPort();

// A free pair of UDP ports P, P + 1 as FreeUdpPort gives one: a gateway's
// CAN0 and CAN1 ports.
quint16 FreePortPair();

// Whether a socket can bind the UDP port on every local address right now,
// without sharing it: no socket of this machine holds it.
bool PortIsFree(quint16 port);

// Whether some socket of this machine holds the UDP port, as the system's
// table tells: asks without binding, so that a program about to bind it is
// never kept from it. Given a process id, only a socket of that process
// counts.
bool PortBound(quint16 port, qint64 processId = 0);

// Number of descriptors this process holds open.
int OpenDescriptorCount();

} // namespace testsupport
