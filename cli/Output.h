// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace cli {

// Writes a command's result to standard output at once. A result that does
// not arrive (a full disk, /dev/full) is a RunError naming
// standard output, so that the command exits 1 instead of 0.
void PrintResult(const QString &text);

} // namespace cli
