// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <string>

namespace cli {

// A message's bits as a table that a person checks a layout by, drawn as
// cantools dump draws it: a row per data byte, bits 7..0 as columns, each
// signal an arrow from its least significant bit (x) to its most
// significant (<), bits of two signals or more as X, and each signal's name
// under the row of its last byte. Multiplexed signals are drawn too, so
// those that share bits show as X.
std::string LayoutText(const dbc::Message &message);

} // namespace cli
