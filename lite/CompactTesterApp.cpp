// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTesterApp.h"

#include "CompactTesterDlg.h"

namespace lite {

bool CCompactTesterApp::InitInstance()
{
    CCompactTesterDlg dlg;
    dlg.DoModal();
    // No event loop after the dialog: the program ends with it.
    return false;
}

} // namespace lite
