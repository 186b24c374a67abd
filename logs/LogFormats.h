// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSink.h"
#include "ByteSource.h"
#include "Channels.h"
#include "LogReader.h"
#include "TrcLine.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The log formats as one: a log opened for reading whatever its format,
// told by its content, and a writer of a format chosen by name or by a
// file's extension.
namespace logs {

enum class LogFormat { Candump, Asc, Blf, Trc };

// "candump" (or "log"), "asc", "blf", "trc", in either case.
std::optional<LogFormat> FormatNamed(std::string_view name);
// By a path's extension: .log, .asc, .blf, .trc.
std::optional<LogFormat> FormatOfPath(std::string_view path);
const char *FormatName(LogFormat format);
// The extension FormatOfPath tells the format by: ".log", ".asc", ...
const char *FormatExtension(LogFormat format);
// "candump, asc, blf or trc", for refusals.
const char *FormatNames();

// A log being read: its bytes, the reader of its format, and which.
struct LogInput {
    std::unique_ptr<ByteSource> source;
    std::unique_ptr<LogReader> reader;
    LogFormat format = LogFormat::Candump;
};

// Opens path ("-": standard input) in format, or, without one, in the
// format its first bytes show (or its extension, where they show none). A
// LogError names the file and, for what no reader takes, the formats.
LogInput OpenLog(const std::string &path, std::optional<LogFormat> format, bool strict);

struct WriteOptions {
    // --map NAME=CHANNEL, the file's channel counted from 0.
    std::vector<std::pair<std::string, int>> map;
    TrcVersion trcVersion = TrcVersion::V2_1;
};

// A reader of format from source.
std::unique_ptr<LogReader> MakeReader(LogFormat format, ByteSource &source, bool strict);

// A writer of format to sink.
std::unique_ptr<LogWriter> MakeWriter(LogFormat format, ByteSink &sink, const WriteOptions &options);

} // namespace logs
