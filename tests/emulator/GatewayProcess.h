#pragma once

#include "GatewayConfig.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace gatewaytest {

// A corvane-gateway process on 127.0.0.1, started with a state file that
// holds the record, on a free pair of device ports unless the record names
// them, with its configuration port free (or 3000 for tests that hold the
// lock on it).
class GatewayProcess {
public:
    enum ConfigPortChoice { FreeConfigPort, ConfigPort3000 };

    explicit GatewayProcess(protocol::TGatewayConfig record = protocol::DefaultConfig(),
                            ConfigPortChoice configPort = FreeConfigPort);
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
    QString StatePath() const { return dir.filePath(QStringLiteral("gateway.state")); }
    // What the process wrote to standard error so far.
    QString ErrorOutput();
    QProcess &Process() { return process; }

    protocol::TGatewayConfig record;

private:
    QTemporaryDir dir;
    quint16 configPort;
    QProcess process;
    QByteArray errors;
};

// A free pair of UDP ports P, P + 1 on 127.0.0.1.
quint16 FreePortPair();

// The path of the gateway program.
QString GatewayProgram();

// The host's end on 127.0.0.1: records what arrives and from which port, and
// sends from its own port.
class HostSocket : public QObject {
public:
    explicit HostSocket(quint16 port = 0);

    quint16 Port() const { return socket.localPort(); }

    struct Arrival {
        QByteArray data;
        QHostAddress from;
        quint16 sourcePort;
    };
    const QList<Arrival> &Arrivals() const { return arrivals; }
    // The records that came from one source port, in order, 13 bytes each.
    QList<QByteArray> RecordsFrom(quint16 sourcePort) const;

    bool Send(const QByteArray &data, quint16 to);

private:
    void Read();

    QUdpSocket socket;
    QList<Arrival> arrivals;
};

// The 13-byte record of a frame: type 0/1 standard/extended, format 0/1
// data/remote.
QByteArray Record(int type, int format, quint32 id, const QByteArray &data);

} // namespace gatewaytest
