// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSave.h"

#include "SystemError.h"

#include <QSaveFile>
#include <cerrno>

namespace platform {

void SaveFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // commit() renames the new file into place even when the last flush of
    // its buffer fails: it reports only the writes that failed before. So the
    // buffer is flushed and checked here first; a QSaveFile destroyed without
    // a commit removes its new file.
    errno = 0;
    if (file.write(content) != content.size() || !file.flush()) {
        // Qt names no reason for a write that stopped short (the
        // next one failed with EFBIG or ENOSPC); the system does.
        const int error = errno;
        throw FileError(QStringLiteral("cannot write %1: %2")
                            .arg(path, error != 0 ? SystemErrorText(error) : file.errorString()));
    }
    if (!file.commit())
        throw FileError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace platform
