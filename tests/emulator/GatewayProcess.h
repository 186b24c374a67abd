// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GatewayConfig.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace gatewaytest {

// A corvane-gateway process on 127.0.0.1, started with a state file that
// holds the record, on a free pair of device ports unless the record names
// them, with a free configuration port.
class GatewayProcess {
public:
    explicit GatewayProcess(protocol::TGatewayConfig record = protocol::DefaultConfig());
    ~GatewayProcess();

    // Starts it with these extra arguments and waits until it listens.
    bool Start(const QStringList &arguments = {});
    // Sends signal to the gateway while it runs; false once it has ended.
    bool Signal(int signal);
    // SIGTERM, and waits for the end; the exit code, or -1 after a crash.
    int Stop();
    // Asks for the counters (SIGUSR1) and waits for them.
    QString Counters();

    quint16 DevicePort() const { return record.DevUdpPort; }
    quint16 ConfigPort() const { return configPort; }
    // Before Start: the configuration port to take instead of a free one,
    // so that gateways on several loopback addresses answer at one port.
    void SetConfigPort(quint16 port) { configPort = port; }
    QString StatePath() const { return dir.filePath(QStringLiteral("gateway.state")); }
    // What the process wrote to standard error so far.
    QString ErrorOutput();
    QProcess &Process() { return process; }

    protocol::TGatewayConfig record;

private:
    QTemporaryDir dir;
    quint16 configPort = 0;
    QProcess process;
    QByteArray errors;
};

// The path of the gateway program.
QString GatewayProgram();

// The default record, but for the host port the gateway sends CAN traffic to.
protocol::TGatewayConfig RecordSendingTo(quint16 hostPort);

// The 13-byte record of a frame: type 0/1 standard/extended, format 0/1
// data/remote.
QByteArray Record(int type, int format, quint32 id, const QByteArray &data);

} // namespace gatewaytest
