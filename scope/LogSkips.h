// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogLoad.h"

#include <QString>

namespace scope {

// What the status bar says of the lines (BLF: objects) of a log that could
// not be read, short enough for its panel: "2 skipped, first at line 3",
// "1 skipped, at offset 144"; empty for none.
QString SkipsText(const LoadedLog &log);
// Each skip kept, "FILE:LINE: reason" a line, and how many more there are:
// the panel's tool tip.
QString SkipsList(const LoadedLog &log);

} // namespace scope
