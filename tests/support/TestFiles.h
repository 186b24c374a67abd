// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Writes text to a new file in dir and returns its path; empty where it
// cannot be written.
QString WriteFile(const QString &dir, const QString &name, const QByteArray &text);

} // namespace testsupport
