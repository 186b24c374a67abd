// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WinApp.h"

namespace lite {

// The compact tester's application object: it runs the one dialog modally
// and ends the program when the dialog has closed.
class CCompactTesterApp : public CWinApp {
public:
    bool InitInstance() override;
};

} // namespace lite
