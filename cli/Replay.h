// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "Candump.h"
#include "LogFormats.h"
#include "LogReader.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
    std::uint64_t badLines = 0;      // lines or objects that could not be read
    std::vector<logs::Skip> skips;   // the first of them
    logs::LogFormat format = logs::LogFormat::Candump;
};

// The gateway channel each played log interface goes to, by its place among
// the play's; interfaces that are not in it are skipped.
using ChannelMap = std::map<std::string, int, std::less<>>;

// A log to play: a file, or standard input for "-"; its format where given,
// else told by its content; strict refuses it at its first bad line.
struct ReplayInput {
    QString path;
    std::optional<logs::LogFormat> format;
    bool strict = false;
};

// Reads a whole log of any format before anything is sent. A line that
// cannot be read is skipped and counted (strict: a logs::LogError naming
// it); a CAN FD frame, which the gateway cannot carry, is a RunError naming
// it.
Replay ReadReplay(const ReplayInput &input, const ChannelMap &map);

// A RunError naming the log where it holds no frame to play.
void RequireFrames(const Replay &replay, const QString &path);

} // namespace cli
