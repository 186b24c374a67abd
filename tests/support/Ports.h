#pragma once

#include <QtGlobal>

namespace testsupport {

// A UDP port that is free on every local address right now.
quint16 FreeUdpPort();

// Number of descriptors this process holds open.
int OpenDescriptorCount();

} // namespace testsupport
