// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <string>

namespace cli {

// A message's signals as a tree, as cantools dump draws it: each
// multiplexor with the values it switches on and, under each value, the
// signals that value selects.
//
//   -- {root}
//      +-- Mode
//      |   +-- 0
//      |   |   +-- Idle
//      |   +-- Running (1)
//      |       +-- Speed
//      +-- Counter
std::string SignalTreeText(const dbc::Message &message);

} // namespace cli
