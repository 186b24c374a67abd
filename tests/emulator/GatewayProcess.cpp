// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayProcess.h"

#include "CanFrame.h"
#include "Ports.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <csignal>

namespace gatewaytest {

// Runs the gateway program as a child process so that tests can drive it from outside.
// Construction settles the ports, Start writes the record to a state file and waits for the
// listening line, Counters and Stop work through signals, and the destructor kills a process that
// is still running. Standard error is the one way back: its bytes gather in a shared buffer, which
// Start and Counters search for the words they wait for. Stopping and starting the same object
// again keeps its ports and its state file.
QString GatewayProgram() { return QStringLiteral(CORVANE_GATEWAY); }

protocol::TGatewayConfig RecordSendingTo(quint16 hostPort)
{
    protocol::TGatewayConfig record = protocol::DefaultConfig();
    record.HostUdpPort = hostPort;
    return record;
}

GatewayProcess::GatewayProcess(protocol::TGatewayConfig record)
    : record(record)
{
    // The default device port counts as "none chosen", so a record that names it explicitly gets a
    // free pair as well.
    if (this->record.DevUdpPort == protocol::DefaultConfig().DevUdpPort)
        this->record.DevUdpPort = testsupport::FreePortPair();
    // Both were free when picked, so nothing held one apart from the other.
    do
        configPort = testsupport::FreeUdpPort();
    while (configPort == this->record.DevUdpPort || configPort == this->record.DevUdpPort + 1);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // waitForReadyRead in Start watches only the current read channel, so this must be standard
    // error, where the listening line appears.
    process.setReadChannel(QProcess::StandardError);
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [this] { errors += process.readAllStandardError(); });
}

GatewayProcess::~GatewayProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool GatewayProcess::Start(const QStringList &arguments)
{
    QFile state(StatePath());
    const protocol::TGatewayConfig::Bytes bytes = record.ToBytes();
    // Only the first Start writes the record. Later ones leave the file alone, so what the gateway
    // saved survives a restart and changes made to record after that have no effect.
    if (!state.exists()) {
        if (!state.open(QIODevice::WriteOnly))
            return false;
        state.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        state.close();
    }
    // A "listening on" left from an earlier run would end the wait below at once.
    errors.clear();
    process.start(GatewayProgram(),
                  QStringList{QStringLiteral("--state"), StatePath(), QStringLiteral("--config-port"),
                              QString::number(configPort)}
                      + arguments);
    if (!process.waitForStarted(10000))
        return false;
    // Blocking on the pipe returns as soon as the line is there, so a test
    // may act on the gateway the moment it says it listens.
    const QDeadlineTimer deadline(10000);
    // The ten seconds cover the whole wait, not each read. The wait also fails when the process
    // ends early, as it does for refused arguments.
    while (!ErrorOutput().contains(QLatin1String("listening on")))
        if (!process.waitForReadyRead(int(deadline.remainingTime()))) {
            qWarning("the gateway did not start: %s", qPrintable(ErrorOutput()));
            return false;
        }
    return process.state() == QProcess::Running;
}

bool GatewayProcess::Signal(int signal)
{
    // An ended process has id 0, and kill(0, ...) would signal this test's
    // whole process group, the test runner with it.
    const qint64 id = process.processId();
    return process.state() == QProcess::Running && id > 0 && ::kill(pid_t(id), signal) == 0;
}

int GatewayProcess::Stop()
{
    Signal(SIGTERM);
    // waitForFinished is also false for a process that had already ended, so -2 means either that
    // or ten seconds without an end.
    if (!process.waitForFinished(10000))
        return -2;
    errors += process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString GatewayProcess::Counters()
{
    // Searching from this offset keeps the counters of an earlier call from being taken for the
    // new ones.
    const qsizetype before = ErrorOutput().size();
    if (!Signal(SIGUSR1))
        return {};
    // The configuration line ends the counters; a read can end inside it.
    const auto done = [&] {
        const QString output = ErrorOutput();
        const qsizetype last = output.indexOf(QLatin1String("configuration:"), before);
        return (last >= 0 && output.indexOf(QLatin1Char('\n'), last) >= 0)
            || process.state() == QProcess::NotRunning;
    };
    if (!QTest::qWaitFor(done, 10000))
        return {};
    const QString output = ErrorOutput();
    return output.mid(output.indexOf(QLatin1String("counters:"), before));
}

QString GatewayProcess::ErrorOutput()
{
    errors += process.readAllStandardError();
    return QString::fromLocal8Bit(errors);
}

QByteArray Record(int type, int format, quint32 id, const QByteArray &data)
{
    protocol::TCanFrame frame{};
    protocol::EncodeFrame(frame, type, format, id,
                        reinterpret_cast<const std::uint8_t *>(data.constData()), int(data.size()));
    return QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size()));
}

} // namespace gatewaytest
