// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Candump.h"
#include "ProtocolError.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace protocol::candump {

// A candump log that cannot be read, or a line of it that is no log line.
class LogError : public protocol::Error {
public:
    using Error::Error;
};

// "FILE:LINE: reason (character N)": a line of a candump log that is no log
// line.
QString LineRefusal(const QString &file, long long line, const ParseError &error);

// "FILE:LINE: reason (character N)" for a log line of a CAN FD frame where
// only classic frames can go, N that of the frame's second '#'.
QString FdLineRefusal(const QString &file, long long line, std::string_view text, const char *reason);

// Reads a candump log line by line, from a file or from standard input for
// "-", so that a log of any size costs one line of memory and a pipe is
// followed as it comes. Lines that do not start with '(' are comments, as
// canplayer takes them.
class LogReader {
public:
    // Throws LogError "cannot read FILE: reason".
    explicit LogReader(const QString &path);
    ~LogReader();
    LogReader(const LogReader &) = delete;
    LogReader &operator=(const LogReader &) = delete;

    // The next log line; false at the end of the log. A line that starts
    // with '(' and is no log line, or a failed read, throws LogError naming
    // the file and the line.
    bool Next(LogLine &line);
    // The line Next read last, without its line end; valid until the next
    // call.
    std::string_view Text() const { return text; }
    std::uint64_t BytesRead() const { return bytesRead; }
    long long LineNumber() const { return number; }
    // The file, or "standard input".
    const QString &Name() const { return name; }

private:
    QString name;
    std::FILE *file = nullptr;
    bool ownsFile = false;
    char *buffer = nullptr; // getline's, grown as lines need
    std::size_t capacity = 0;
    long long number = 0;
    std::uint64_t bytesRead = 0;
    std::string_view text;
};

} // namespace protocol::candump
