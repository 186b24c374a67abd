// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace bridge {

// Runs corvane-bridge with arguments as main receives them, on the running
// application's event loop; returns the exit status.
int RunBridge(const QStringList &arguments);

} // namespace bridge
