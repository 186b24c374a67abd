// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace cli {

// Each command takes the arguments that follow its name and returns the exit
// status; a refusal or failure is thrown as UsageError or RunError, or as
// the platform::Exception of protocol/, platform/ or traffic/, a failure
// while running.
int RunConfig(const QStringList &arguments);
int RunConvert(const QStringList &arguments);
int RunDump(const QStringList &arguments);
int RunFilter(const QStringList &arguments);
int RunDecode(const QStringList &arguments);
int RunDbc(const QStringList &arguments);
int RunPlay(const QStringList &arguments);
int RunScan(const QStringList &arguments);
int RunSend(const QStringList &arguments);

// The whole program: arguments as main gets them, the program's name first.
// Messages go to standard error, data to standard output; the result is the
// exit status (0 done, 1 failed at run time, 2 usage error).
int Main(const QStringList &arguments);

} // namespace cli
