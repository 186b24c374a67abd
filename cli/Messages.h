// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace cli {

// One line on standard error from the program or one of its commands:
// "corvane-cli dump: 0 datagrams dropped".
void PrintDiagnostic(const QString &who, const QString &message);

} // namespace cli
