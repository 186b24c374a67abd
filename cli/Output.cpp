// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include "Errors.h"
#include "SystemError.h"

#include <cerrno>
#include <unistd.h>

namespace cli {

void PrintResult(const QString &text)
{
    // Straight to the descriptor, past stdio's buffer, so that the error of
    // every write is seen here and none waits for the exit.
    const QByteArray bytes = text.toLocal8Bit();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t went = ::write(STDOUT_FILENO, bytes.constData() + at, std::size_t(bytes.size() - at));
        if (went < 0 && errno == EINTR)
            continue;
        if (went <= 0)
            throw RunError(QStringLiteral("cannot write to standard output: %1")
                               .arg(platform::SystemErrorText(went < 0 ? errno : EIO)));
        at += went;
    }
}

} // namespace cli
