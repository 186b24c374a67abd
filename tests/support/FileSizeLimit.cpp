// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeLimit.h"

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

void LimitFileSize(QProcess &process, qint64 bytes)
{
    // Runs in the child between fork and exec: system calls only. An
    // ignored signal stays ignored across exec.
    process.setChildProcessModifier([bytes] {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    });
}

} // namespace testsupport
