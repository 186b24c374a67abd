// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace emulator {

// One line on standard error, behind the program's name.
void Log(const QString &line);
void Warn(const QString &line);

} // namespace emulator
