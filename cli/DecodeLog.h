// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcFiles.h"

#include <QString>
#include <set>
#include <string>

namespace cli {

enum class SignalOutput { Text, Csv, Json };

// Reads a candump log line by line, from a file or from standard input for
// "-", so that it can follow candump through a pipe, and writes every frame
// decoded to standard output as it comes. Lines that do not start with '('
// are comments, as canplayer takes them; a line that does and is no log
// line is a protocol::candump::LogError "FILE:LINE: reason"; output that does
// not arrive is a RunError naming standard output.
struct DecodedLog {
    long long frames = 0;
    std::set<std::string> interfaces; // that the log's frames were on
};
DecodedLog DecodeLog(const QString &path, const DbcFiles &files, SignalOutput output);

} // namespace cli
