// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace lite {

// The text in the ANSI code page of a Chinese system, 936 (GBK): a Chinese
// character takes two bytes, ASCII one. A character that code page lacks
// becomes '?', as the system's own conversion makes it.
QByteArray ToAnsiCodePage(const QString &text);

} // namespace lite
