#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUdpSocket>
#include <memory>

namespace testsupport {

// A gateway stand-in on 127.0.0.1: CAN0 at port P, CAN1 at P + 1. It records
// every datagram that reaches either port and sends, from either port, what
// a test asks for.
class FakeGateway : public QObject {
public:
    // Binds a free pair of ports P and P + 1.
    FakeGateway();

    quint16 DevicePort() const { return devicePort; }

    struct Arrival {
        int channel;
        QByteArray data;
        quint16 sourcePort;
    };
    // Everything that arrived so far (filled while the event loop runs).
    const QList<Arrival> &Arrivals() const { return arrivals; }
    QList<QByteArray> Received(int channel) const;

    // Sends data from the channel's port to the tester at 127.0.0.1:hostPort.
    bool Send(int channel, const QByteArray &data, quint16 hostPort);

private:
    void Read(int channel);

    quint16 devicePort = 0;
    std::unique_ptr<QUdpSocket> sockets[2];
    QList<Arrival> arrivals;
};

// Sends one datagram to 127.0.0.1:to from 127.0.0.1:from (0: any port).
bool SendDatagram(const QByteArray &data, quint16 to, quint16 from = 0);

} // namespace testsupport
