// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScopeWindow.h"

#include <optional>

namespace scope {

// Reads corvane-scope's command line before a QApplication exists:
// [--dbc [CHANNEL=]FILE]... [--strict-dbc] [--connect ADDRESS[:PORT]] [LOG] [FILE.dbc]...
// (a FILE ending in .dbc, in any case, is a DBC file of both channels). The exit
// status when that is all there is to do (--help, --version, a refusal);
// none when the window is to open, request then holding what it asks for.
std::optional<int> ReadScopeCommandLine(int argc, char *argv[], StartRequest &request);

} // namespace scope
