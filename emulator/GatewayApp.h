// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace emulator {

// The whole program: reads the command line, starts the gateway and runs the
// event loop until a stop signal. Returns the exit status: 0 after a stop or
// a help text, 1 when the gateway cannot start, 2 for a bad command line.
int RunGateway(const QStringList &arguments);

} // namespace emulator
