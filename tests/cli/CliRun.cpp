#include "CliRun.h"

#include <QProcess>

namespace clitest {

QString CliProgram() { return QStringLiteral(CORVANE_CLI); }

CliResult RunCli(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(CliProgram(), arguments);
    CliResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.output = process.readAllStandardOutput();
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace clitest
