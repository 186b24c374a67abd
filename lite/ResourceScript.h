// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DialogTemplate.h"

#include <QIcon>

namespace lite {

// The compact tester's resources: its two dialogs, the packet list's menu,
// its one string and its icon.
const DialogTemplate &CompactTesterDialogTemplate(); // IDD_COMPACTTESTER_DIALOG
const DialogTemplate &AboutBoxTemplate();            // IDD_ABOUTBOX
const MenuTemplate &PopMenu();                       // IDR_POPMENU
QString LoadString(int id);                          // empty when there is none
QIcon LoadIcon(int id);                              // 32 and 16 pixels

} // namespace lite
