// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFrame.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace logs {

class ByteSource;

// Where a reader skipped what it could not read: "FILE:LINE" for a text
// log, "FILE:OFFSET" for a binary one, and why.
struct Skip {
    std::string where;
    std::string reason;
};

// Reads the frames of one log in order, in constant memory. A line or
// object that cannot be read is skipped and kept in Skips() (the first
// KeptSkips of them, all counted), unless strict, where it is a LogError
// naming it; what cannot be read at all (the file, a read error, a header
// that is none of the format's) is a LogError.
class LogReader {
public:
    virtual ~LogReader() = default;

    // The next frame; false at the end of the log.
    virtual bool Next(LogFrame &frame) = 0;
    // The line of the frame Next gave last, as the log writes it, where
    // the format is candump's own notation; empty for another format.
    virtual std::string_view Text() const { return {}; }

    const std::vector<Skip> &Skips() const { return skips; }
    std::uint64_t SkipCount() const { return skipCount; }

    static constexpr std::size_t KeptSkips = 10;

protected:
    explicit LogReader(bool strict) : strict(strict) {}
    // Counts a skip, or throws it as a LogError where strict.
    void Skipped(std::string where, std::string reason);
    // The next line of a text log's source, a line too long for one
    // (ByteSource::TooLong) skipped with the reason tooLong; false at the end.
    bool NextLine(ByteSource &source, std::string_view &line, const char *tooLong);
    // "FILE:LINE" of the line source gave last.
    static std::string Where(const ByteSource &source);

private:
    const bool strict;
    std::vector<Skip> skips;
    std::uint64_t skipCount = 0;
};

// Writes frames to one log. Finish writes what the format holds at its
// end and flushes; a write that fails is a LogError naming the file.
class LogWriter {
public:
    virtual ~LogWriter() = default;

    virtual void Write(const LogFrame &frame) = 0;
    // Written out as far as the format allows, for a live log that others
    // follow (BLF: the container so far).
    virtual void Flush() = 0;
    virtual void Finish() = 0;
    // The most bytes that what was written and not yet given to the sink
    // will take there (BLF: the container so far): a program that cuts its
    // log by size counts them as the file's.
    virtual std::uint64_t Held() const { return 0; }
    // The interfaces it gave file channels of their own, other than canN
    // on N (ChannelMap::Chosen), to be told to the user; none for a format
    // that keeps every name.
    virtual std::vector<std::pair<std::string, int>> Chosen() const { return {}; }
};

} // namespace logs
