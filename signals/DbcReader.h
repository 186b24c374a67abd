// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dbc {

// A note tells of a sound statement that decoding has no use for; a warning
// of something of the file that was skipped or read in a way of its own,
// which the rest of the file does without; an error of a fault that makes
// the whole file doubtful, so that it is refused.
struct Diagnostic {
    enum Severity { Note, Warning, Error };
    Severity severity = Error;
    int line = 0;
    int column = 0;
    std::string message;
};

struct ReadResult {
    Database database;
    // In the order found, the first KeptDiagnostics of them; the counts
    // hold them all, so that a file of a million faults costs no more.
    std::vector<Diagnostic> diagnostics;
    int notes = 0;
    int warnings = 0;
    int errors = 0;
    bool fromWindows1252 = false;

    static constexpr std::size_t KeptDiagnostics = 1000;

    void Add(Diagnostic diagnostic);
    // An error, or no message read where something had to be skipped:
    // nothing of the file can be used.
    bool HasErrors() const { return errors > 0; }
};

// Reads a DBC file's bytes (UTF-8 or Windows-1252, any line ends) as the
// common tools read them: a statement that cannot be used is skipped with a
// warning and the rest of the file read; words that are no statement of the
// format and strings that never close are errors.
ReadResult ReadDbc(std::string_view bytes);

// "FILE:LINE:COLUMN: error: what was expected".
std::string FormatDiagnostic(const std::string &file, const Diagnostic &diagnostic);

} // namespace dbc
