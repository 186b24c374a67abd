// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcFiles.h"
#include "LogFormats.h"
#include "LogReader.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace cli {

enum class SignalOutput { Text, Csv, Json };

// A log to decode: a file, or standard input for "-"; its format where
// given, else told by its content; strict refuses it at its first bad line.
struct DecodeInput {
    QString path;
    std::optional<logs::LogFormat> format;
    bool strict = false;
};

struct DecodedLog {
    long long frames = 0;
    std::set<std::string> interfaces; // that the log's frames were on
    std::uint64_t skipped = 0;        // lines or objects that could not be read
    std::vector<logs::Skip> skips;    // the first of them
    logs::LogFormat format = logs::LogFormat::Candump;
};

// Reads a log frame by frame, in any format, and writes every frame decoded
// to standard output as it comes: line by line where the log comes through
// a pipe, so that it can follow candump, in blocks from a file. A line that
// cannot be read is skipped and counted (strict: a logs::LogError "FILE:LINE:
// reason", after what came before it is written); output that does not
// arrive is a RunError naming standard output.
DecodedLog DecodeLog(const DecodeInput &input, const DbcFiles &files, SignalOutput output);

} // namespace cli
