// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogReader.h"

#include "ByteSource.h"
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

bool LogReader::NextLine(ByteSource &source, std::string_view &line, const char *tooLong)
{
    for (;;) {
        switch (source.NextLine(line)) {
        case ByteSource::Line::End:
            return false;
        case ByteSource::Line::TooLong:
            Skipped(Where(source), tooLong);
            continue;
        case ByteSource::Line::Read:
            return true;
        }
    }
}

std::string LogReader::Where(const ByteSource &source) { return source.Name() + ":" + std::to_string(source.LineNumber()); }

} // namespace logs
