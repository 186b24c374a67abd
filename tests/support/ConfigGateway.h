#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

namespace testsupport {

// A gateway's configuration service stand-in at address:3000 (127.0.0.1
// unless told). It records what arrives and answers from port 3000. Tests
// that make one hold the lock on port 3000.
class FakeConfigGateway : public QObject {
public:
    explicit FakeConfigGateway(const QHostAddress &address = QHostAddress::LocalHost);

    bool IsBound() const { return socket.state() == QAbstractSocket::BoundState; }

    struct Arrival {
        QByteArray data;
        quint16 sourcePort;
    };
    // Everything that arrived so far (filled while the event loop runs).
    const QList<Arrival> &Arrivals() const { return arrivals; }

    // Waits until a datagram sent now from elsewhere has arrived, so that
    // everything sent before it has arrived too. The marker is not recorded.
    bool Settle();

    // Sends data from port 3000 to 127.0.0.1:hostPort.
    bool Reply(const QByteArray &data, quint16 hostPort = 4800);

private:
    void Read();

    QUdpSocket socket;
    QList<Arrival> arrivals;
    quint16 markerPort = 0;
    bool markerArrived = false;
};

} // namespace testsupport
