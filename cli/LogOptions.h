// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFormats.h"
#include "LogReader.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class CommandLine;
}

namespace cli {

// A format's name as an option gives it (--from, --to, --format); none
// where the option is not given. A name of no format is a UsageError.
std::optional<logs::LogFormat> FormatOption(const platform::CommandLine &line, const QString &option);

// --map NAME=CHANNEL: the file channel as the file numbers it (1, 2, ...)
// or as canN (can0 is the first). A UsageError for another form.
std::vector<std::pair<std::string, int>> ReadChannelMap(const QStringList &values);

// What a reader skipped, on standard error: the first ten places and
// reasons, then how many more.
void PrintSkips(const QString &who, const std::vector<logs::Skip> &skips, std::uint64_t count);

// "g0.102c1 on channel 1 (can0)", one line each, for the names that a
// writer gave channels of their own.
void PrintChosen(const QString &who, const logs::LogWriter &writer);
void PrintChosen(const QString &who, const std::vector<std::pair<std::string, int>> &chosen);

} // namespace cli
