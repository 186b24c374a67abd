// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace platform {

// Gives a form program's main window its look: "MS Sans Serif" at 8 points
// (11 pixels), or the installed font nearest to it, fixed at the size its
// form gives it, system menu and minimise box only, centred on the desktop.
void SetUpFormWindow(QWidget *form);

} // namespace platform
