// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// The application title: the caption of the plain message box and of the
// error box. Until a program sets one it is the executable's file name
// without extension, first letter as it is and the rest lower case.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// The title an executable of this file name gets when its program sets none.
QString TitleFromFileName(QString name);

} // namespace platform
