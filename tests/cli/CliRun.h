// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GatewayProcess.h"
#include "Ports.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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

// Runs program with these arguments to its end; setUp, where given,
// prepares the process before it starts (its output, its limits).
CliResult RunProgram(const QString &program, const QStringList &arguments, int timeoutMs = 30000,
                     const std::function<void(QProcess &)> &setUp = {});
// The same for corvane-cli.
inline CliResult RunCli(const QStringList &arguments, int timeoutMs = 30000,
                        const std::function<void(QProcess &)> &setUp = {})
{
    return RunProgram(CliProgram(), arguments, timeoutMs, setUp);
}

// A corvane-cli that runs beside the test, a dump most often.
class CliProcess {
public:
    explicit CliProcess(const QStringList &arguments, const QString &workingDirectory = {});
    ~CliProcess();

    // Waits until it holds the UDP port, so that nothing sent to it from now
    // on can be missed; false when it ended first, as it does when another
    // program holds the port.
    bool WaitUntilBound(quint16 port);
    // Waits until its standard output or error holds text.
    bool WaitForOutput(const QByteArray &text);
    bool WaitForErrors(const QString &text);
    // Sends it a signal while it runs.
    bool Signal(int signal);
    // Waits for its end (after signal, unless 0); the result as RunCli gives it.
    CliResult Finish(int signal = 0);

    QByteArray Output();
    QString Errors();

private:
    QProcess process;
    QByteArray output;
    QByteArray errors;
};

// A corvane-gateway on loopback that sends its traffic to a port of its
// own, and the options that point corvane-cli at it. Its loop wires CAN0 to
// CAN1: a frame sent on one channel reaches the host from the other.
class CliGateway {
public:
    // hostPort: where the gateway sends; a free port by default.
    explicit CliGateway(quint16 hostPort = testsupport::FreeUdpPort());
    bool Start(const QStringList &arguments = {}) { return gateway.Start(arguments); }

    // -a 127.0.0.1 -p DEVICE-PORT -P HOST-PORT
    QStringList Options() const;
    quint16 HostPort() const { return hostPort; }
    quint16 ChannelPort(int channel) const { return quint16(gateway.DevicePort() + channel); }
    gatewaytest::GatewayProcess &Process() { return gateway; }

private:
    quint16 hostPort;
    gatewaytest::GatewayProcess gateway;
};

// The words of text split at blanks: a command line in a table of cases.
QStringList Args(const char *text);

// The lines of a program's output, empty ones left out.
QStringList Lines(const QByteArray &output);

// The frames of one channel in the output of dump -L, without time stamps.
QStringList FramesOf(const QByteArray &output, const QString &channel);

// The record the gateway keeps in its state file, as bytes; empty when it
// has none.
QByteArray StateBytes(const gatewaytest::GatewayProcess &gateway);

} // namespace clitest
