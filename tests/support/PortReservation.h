// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace testsupport {

// Ports that a test chooses for another program to bind later stay its own
// until the test process ends, across every test process of this machine:
// each locks the bytes of its ports in one shared file (the byte at offset P
// for port P). Without it, two parallel tests could choose one free port in
// the gap before either program binds it. A process is never given one of
// its own ports twice either.
//
// The shared file.
QString PortReservationFile();

// Reserves count ports from first; false when some of them are reserved
// already. Where the shared file cannot be opened, only this process's own
// reservations count.
bool ReservePorts(int first, int count);
// Gives them back: they were not free after all.
void ReleasePorts(int first, int count);

} // namespace testsupport
