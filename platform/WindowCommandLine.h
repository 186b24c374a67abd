// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// The command line of a program with a window, read from argv before its
// QApplication exists, so that --help and --version need no display: the
// program takes no options of its own, and Qt's (-platform NAME, -style
// NAME, -reverse...) are left to the QApplication. The exit status when that
// is all there is to do (0 after --help or --version, 2 after a refusal);
// none when the window is to open.
std::optional<int> AnswerWindowCommandLine(int argc, char *argv[], const QString &program,
                                           const QString &description);

class CommandLine;

// The same for a window with options and arguments of its own: add
// registers them, read reads them once the line is parsed (a UsageError
// there is refused as any other). synopsis follows the program's name in
// the usage line, Qt's options before it.
std::optional<int> AnswerWindowCommandLine(int argc, char *argv[], const QString &program,
                                           const QString &synopsis, const QString &description,
                                           const std::function<void(CommandLine &)> &add,
                                           const std::function<void(const CommandLine &)> &read);

} // namespace platform
