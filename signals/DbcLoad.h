// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcReader.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// Reading DBC files from disk for the programs, each with the same rules:
// which faults refuse a file, how much of its diagnostics is shown, and how
// large a file may be.
namespace dbc {

struct LoadPolicy {
    // Every warning refuses the file, as a strict reader of the format does:
    // overlapping signals, signals past their frame, identifiers out of range.
    bool strict = false;
    // A second file for a channel takes the first one's place, as a window
    // opens one after another; else it is refused, as two on one command
    // line are a slip.
    bool replaceSameChannel = false;
};

// The first diagnostics tell what is wrong; a screen of them tells no more.
constexpr std::size_t ShownDiagnostics = 10;
// A DBC file of a whole vehicle is a few megabytes.
constexpr std::size_t LargestFile = std::size_t(256) << 20;

// A file that cannot be read or is refused; what() holds its diagnostics
// (as DiagnosticLines gives them) and then the reason, one per line. A
// usage error is one of the arguments, not of the file: two files for one
// channel, no file named.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string &what, bool usage = false) : std::runtime_error(what), usage(usage) {}

    const bool usage;
};

// A file's bytes, read through to its end whatever it is (a pipe too), up
// to LargestFile; a directory, or a read that fails, is a LoadError naming
// the file.
std::string ReadFileBytes(const std::string &path, std::size_t limit = LargestFile);

// Reads a DBC file, strict ones' warnings made errors; a LoadError only
// where the file cannot be read.
ReadResult ReadDbcPath(const std::string &path, const LoadPolicy &policy);

// The same, and a file that holds errors is a LoadError with its reasons.
ReadResult LoadDbc(const std::string &path, const LoadPolicy &policy);

// The last line of what is said of a file: how many warnings and errors,
// and whether it is refused.
std::string Verdict(const std::string &path, const ReadResult &read, const LoadPolicy &policy);

// "FILE:LINE:COLUMN: warning: ..." for the first ShownDiagnostics, then a
// line with how many more there are; notes only where asked for.
std::vector<std::string> DiagnosticLines(const std::string &path, const ReadResult &read, bool notes = false);

// "12 warnings", "1 error".
std::string Counted(int count, const char *one, const char *many);

} // namespace dbc
