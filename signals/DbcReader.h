// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"

#include <string>
#include <string_view>
#include <vector>

namespace dbc {

struct Diagnostic {
    enum Severity { Warning, Error };
    Severity severity = Error;
    int line = 0;
    int column = 0;
    std::string message;
};

struct ReadResult {
    Database database;
    // In the order found. One bad statement costs that statement (and the
    // signals of a message whose line could not be read), not the file.
    std::vector<Diagnostic> diagnostics;
    bool fromWindows1252 = false;

    bool HasErrors() const;
};

// Reads a DBC file's bytes (UTF-8 or Windows-1252) as tools write them:
// every statement of the format that says something about frames and
// signals, unknown and unneeded ones skipped with a warning.
ReadResult ReadDbc(std::string_view bytes);

// "FILE:LINE:COLUMN: error: what was expected".
std::string FormatDiagnostic(const std::string &file, const Diagnostic &diagnostic);

} // namespace dbc
