// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace bench {

// A DBC file of one message, 0x123 as the load generator sends it, with
// eight signals of the kinds a powertrain file holds: both byte orders, a
// signed one, scaled ones, a few bits and whole bytes.
extern const char EightSignalsDbc[];

} // namespace bench
