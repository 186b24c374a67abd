// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lite {

// The application object: the program has exactly one, at namespace scope.
// AfxWinMain starts the window system, names the application after the
// program's file, as no name is given, and runs InitInstance.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    // Starts the program. True runs the event loop afterwards; false ends
    // the program at once.
    virtual bool InitInstance() = 0;
};

int AfxWinMain(int argc, char *argv[]);

} // namespace lite
