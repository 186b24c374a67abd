#pragma once

#include <QtGlobal>

namespace testsupport {

// A UDP port that is free on every local address right now.
quint16 FreeUdpPort();

// A free pair of UDP ports P, P + 1 on 127.0.0.1 right now: a gateway's
// CAN0 and CAN1 ports.
quint16 FreePortPair();

// Number of descriptors this process holds open.
int OpenDescriptorCount();

} // namespace testsupport
