// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"

#include <QFile>
#include <QTest>
#include <csignal>

namespace clitest {

QString CliProgram() { return QStringLiteral(CORVANE_CLI); }

CliResult RunProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                     const std::function<void(QProcess &)> &setUp)
{
    QProcess process;
    if (setUp)
        setUp(process);
    process.start(program, arguments);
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

CliProcess::CliProcess(const QStringList &arguments, const QString &workingDirectory)
{
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(CliProgram(), arguments);
    process.waitForStarted(10000);
}

CliProcess::~CliProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

bool CliProcess::WaitUntilBound(quint16 port)
{
    // Its own socket: another program's at the port would take what is sent.
    return QTest::qWaitFor([&] {
        return testsupport::PortBound(port, process.processId()) || process.state() == QProcess::NotRunning;
    }, 10000) && process.state() == QProcess::Running;
}

bool CliProcess::WaitForOutput(const QByteArray &text)
{
    return QTest::qWaitFor([&] { return Output().contains(text); }, 10000);
}

bool CliProcess::WaitForErrors(const QString &text)
{
    return QTest::qWaitFor([&] { return Errors().contains(text); }, 10000);
}

bool CliProcess::Signal(int signal)
{
    // An ended process has id 0, and kill(0, ...) would signal this test's
    // whole process group.
    const qint64 id = process.processId();
    return process.state() == QProcess::Running && id > 0 && ::kill(pid_t(id), signal) == 0;
}

CliResult CliProcess::Finish(int signal)
{
    if (signal != 0)
        Signal(signal);
    CliResult result;
    // waitForFinished is false for a process that ended already, as one
    // does while a test waits for its last words.
    const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(30000);
    if (ended && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = Output();
    result.errors = Errors();
    return result;
}

QByteArray CliProcess::Output()
{
    output += process.readAllStandardOutput();
    return output;
}

QString CliProcess::Errors()
{
    errors += process.readAllStandardError();
    return QString::fromLocal8Bit(errors);
}

CliGateway::CliGateway(quint16 hostPort)
    : hostPort(hostPort), gateway(gatewaytest::RecordSendingTo(hostPort))
{
}

QStringList CliGateway::Options() const
{
    return {QStringLiteral("-a"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
            QString::number(gateway.DevicePort()), QStringLiteral("-P"), QString::number(hostPort)};
}

QStringList Args(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList Lines(const QByteArray &output)
{
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FramesOf(const QByteArray &output, const QString &channel)
{
    QStringList frames;
    for (const QString &line : Lines(output)) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() == 3 && fields[1] == channel)
            frames << fields[2];
    }
    return frames;
}

QByteArray StateBytes(const gatewaytest::GatewayProcess &gateway)
{
    QFile state(gateway.StatePath());
    return state.open(QIODevice::ReadOnly) ? state.readAll() : QByteArray();
}

} // namespace clitest
