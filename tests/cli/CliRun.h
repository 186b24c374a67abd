#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace clitest {

// The path of the corvane-cli program.
QString CliProgram();

// What one run of corvane-cli left behind; exitCode -1 after a crash or when
// it did not end in time.
struct CliResult {
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

// Runs corvane-cli with these arguments to its end.
CliResult RunCli(const QStringList &arguments, int timeoutMs = 30000);

} // namespace clitest
