// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFormats.h"

#include "AscReader.h"
#include "AscWriter.h"
#include "BlfReader.h"
#include "BlfWriter.h"
#include "CandumpReader.h"
#include "CandumpWriter.h"
#include "LogError.h"
#include "TrcReader.h"
#include "TrcWriter.h"

#include <algorithm>
#include <cctype>

namespace logs {
namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// The formats by their first bytes: the binary one by its mark, then the
// text ones by their headers, candump last (its lines need no header).
std::optional<LogFormat> FormatOfContent(std::string_view head)
{
    if (LooksLikeBlf(head))
        return LogFormat::Blf;
    if (LooksLikeTrc(head))
        return LogFormat::Trc;
    if (LooksLikeAsc(head))
        return LogFormat::Asc;
    if (LooksLikeCandump(head))
        return LogFormat::Candump;
    return std::nullopt;
}

} // namespace

std::optional<LogFormat> FormatNamed(std::string_view name)
{
    const std::string lower = Lower(name);
    if (lower == "candump" || lower == "log")
        return LogFormat::Candump;
    if (lower == "asc")
        return LogFormat::Asc;
    if (lower == "blf")
        return LogFormat::Blf;
    if (lower == "trc")
        return LogFormat::Trc;
    return std::nullopt;
}

std::optional<LogFormat> FormatOfPath(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    return FormatNamed(path.substr(dot + 1));
}

const char *FormatName(LogFormat format)
{
    switch (format) {
    case LogFormat::Asc: return "ASC";
    case LogFormat::Blf: return "BLF";
    case LogFormat::Trc: return "TRC";
    case LogFormat::Candump: break;
    }
    return "candump";
}

const char *FormatExtension(LogFormat format)
{
    switch (format) {
    case LogFormat::Asc: return ".asc";
    case LogFormat::Blf: return ".blf";
    case LogFormat::Trc: return ".trc";
    case LogFormat::Candump: break;
    }
    return ".log";
}

const char *FormatNames() { return "candump, asc, blf or trc"; }

LogInput OpenLog(const std::string &path, std::optional<LogFormat> format, bool strict)
{
    LogInput input;
    input.source = ByteSource::Open(path);
    if (!format)
        format = FormatOfContent(input.source->Head());
    if (!format)
        format = FormatOfPath(path);
    if (!format) {
        // An empty file is an empty log of any format.
        if (!input.source->Peek(1).empty())
            throw LogError(QString::fromStdString(path + ": no log of a format corvane reads (" + FormatNames() + ")"));
        format = LogFormat::Candump;
    }
    input.format = *format;
    input.reader = MakeReader(*format, *input.source, strict);
    return input;
}

std::unique_ptr<LogReader> MakeReader(LogFormat format, ByteSource &source, bool strict)
{
    switch (format) {
    case LogFormat::Blf: return std::make_unique<BlfReader>(source, strict);
    case LogFormat::Trc: return std::make_unique<TrcReader>(source, strict);
    case LogFormat::Asc: return std::make_unique<AscReader>(source, strict);
    case LogFormat::Candump: break;
    }
    return std::make_unique<CandumpReader>(source, strict);
}

std::unique_ptr<LogWriter> MakeWriter(LogFormat format, ByteSink &sink, const WriteOptions &options)
{
    switch (format) {
    case LogFormat::Blf: {
        BlfOptions blf;
        blf.map = options.map;
        return std::make_unique<BlfWriter>(sink, blf);
    }
    case LogFormat::Trc: {
        TrcWriterOptions trc;
        trc.version = options.trcVersion;
        trc.channels = ChannelMap(options.map);
        return std::make_unique<TrcWriter>(sink, trc);
    }
    case LogFormat::Asc: return std::make_unique<AscWriter>(sink, ChannelMap(options.map));
    case LogFormat::Candump: break;
    }
    return std::make_unique<CandumpWriter>(sink);
}

} // namespace logs
