// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include "Errors.h"
#include "SystemError.h"

#include <cerrno>
#include <unistd.h>

namespace cli {

int WriteAll(int fd, const char *data, std::size_t size, const WriteCall &write)
{
    std::size_t at = 0;
    while (at < size) {
        const ssize_t went = write(fd, data + at, size - at);
        if (went < 0 && errno == EINTR)
            continue;
        if (went <= 0)
            return went < 0 ? errno : EIO;
        at += std::size_t(went);
    }
    return 0;
}

void PrintResult(const QString &text)
{
    // Straight to the descriptor, past stdio's buffer, so that the error of
    // every write is seen here and none waits for the exit.
    const QByteArray bytes = text.toLocal8Bit();
    if (const int error = WriteAll(STDOUT_FILENO, bytes.constData(), std::size_t(bytes.size())))
        throw RunError(QStringLiteral("cannot write to standard output: %1").arg(platform::SystemErrorText(error)));
}

} // namespace cli
