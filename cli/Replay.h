// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "Candump.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cli {

// One frame a replay sends; the record comes first, so that a run of them
// goes to the system as records a fixed stride apart.
struct ReplayFrame {
    protocol::TCanFrame record;
    int destination; // the gateway channel it goes to, by its place among the play's
    std::int64_t atNs; // from the first frame played, as the log's time stamps tell
};

struct Replay {
    std::vector<ReplayFrame> frames; // in the order of the log
    long long skipped = 0;           // frames of interfaces that are not played
    QStringList skippedInterfaces;   // their names, in the order met
    long long errorFrames = 0;       // error frames of the bus, which no host sends
};

// The gateway channel each played log interface goes to, by its place among
// the play's; interfaces that are not in it are skipped.
using ChannelMap = std::map<std::string, int, std::less<>>;

// Reads a whole candump log ("-": standard input) before anything is sent.
// Lines that do not start with '(' are comments, as canplayer takes them; a
// line that does and is no log line is a RunError "FILE:LINE: reason", and so
// is a log with no frame to play.
Replay ReadReplay(const QString &path, const ChannelMap &map);

} // namespace cli
