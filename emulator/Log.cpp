// SPDX-License-Identifier: GPL-3.0-or-later
#include "Log.h"

#include <cstdio>

namespace emulator {

void Log(const QString &line)
{
    std::fprintf(stderr, "corvane-gateway: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void Warn(const QString &line) { Log(QStringLiteral("warning: ") + line); }

} // namespace emulator
