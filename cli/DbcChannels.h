// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcFiles.h"
#include "DumpChannels.h"

#include <set>
#include <string>

namespace cli {

// A --dbc CHANNEL of dump: the name a channel has in its lines (can0,
// g0.111c0) or the channel's own ADDRESS[:PORT]/canN; a channel that the
// dump does not take is a UsageError naming those it takes.
ChannelResolver DumpDbcChannels(const DumpChannels &channels);

// A --dbc CHANNEL of a log: an interface name as it stands, or a gateway's
// ADDRESS/canN as dump names it where it logs several gateways (g0.111c0).
ChannelResolver LogDbcChannels();

// The warning for the channels that files were given for and that no
// interface of the log had, naming the log's interfaces; empty for none.
QString UnmatchedChannels(const DbcFiles &files, const std::set<std::string> &interfaces);

} // namespace cli
