// SPDX-License-Identifier: GPL-3.0-or-later
#include "Messages.h"

#include <cstdio>

namespace cli {

void PrintDiagnostic(const QString &who, const QString &message)
{
    // One write per line, so that lines of two threads never mix.
    const QByteArray line = (who + QStringLiteral(": ") + message + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

} // namespace cli
