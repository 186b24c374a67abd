// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QString>

namespace platform {

// A file that could not be read or written: "cannot write gateway.conf: No
// space left on device".
class FileError : public Exception {
public:
    using Exception::Exception;
};

// Replaces the file at path with content as a whole: the new file takes the
// old one's place only once every byte is written and flushed, so that a full
// disk or a write past the size limit leaves the old file as it was (or no
// file, where there was none). Throws FileError naming the file.
void SaveFile(const QString &path, const QByteArray &content);

} // namespace platform
