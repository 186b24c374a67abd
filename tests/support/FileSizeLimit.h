// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>

namespace testsupport {

// Makes the program that process starts next run under a file size limit of
// bytes, with SIGXFSZ ignored: a write past the limit then fails with EFBIG,
// as one on a full disk fails, where the signal would otherwise end the
// program. Pipes and terminals are not files, so its output still arrives.
void LimitFileSize(QProcess &process, qint64 bytes);

} // namespace testsupport
