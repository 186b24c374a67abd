// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogReader.h"

#include "LogError.h"

namespace logs {

void LogReader::Skipped(std::string where, std::string reason)
{
    if (strict)
        throw LogError(QString::fromStdString(where + ": " + reason));
    if (skips.size() < KeptSkips)
        skips.push_back({std::move(where), std::move(reason)});
    ++skipCount;
}

} // namespace logs
