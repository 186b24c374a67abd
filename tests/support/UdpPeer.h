// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>
#include <memory>
#include <vector>

namespace testsupport {

// The far end of a program's UDP traffic in a test: sockets on one address,
// at one port or at consecutive ports P, P + 1 (a gateway's CAN0 and CAN1
// ports). It records every datagram that reaches them, with its sender, and
// sends from them what a test asks for.
class UdpPeer : public QObject {
public:
    // Binds count consecutive free ports on 127.0.0.1.
    explicit UdpPeer(int count = 1);
    // Binds one port on address (0: a free one).
    UdpPeer(const QHostAddress &address, quint16 port);

    bool IsBound() const { return !sockets.empty(); }
    // The port at index: the first one, or the one index after it.
    quint16 Port(int index = 0) const;

    struct Arrival {
        int at; // which port it reached: 0 the first, 1 the one after it
        QByteArray data;
        QHostAddress from;
        quint16 sourcePort;
    };
    // Everything that arrived so far, in order (filled while the event loop
    // runs).
    const QList<Arrival> &Arrivals() const { return arrivals; }
    // What reached the port at index, in order.
    QList<QByteArray> Received(int at = 0) const;
    // The 13-byte records that came from one source port, in order.
    QList<QByteArray> RecordsFrom(quint16 sourcePort) const;

    // Sends data from the port at index from to 127.0.0.1:to.
    bool Send(const QByteArray &data, quint16 to, int from = 0);
    // Waits until count datagrams have arrived in all.
    bool WaitForArrivals(int count);
    // Waits until a marker that another socket sends now to each port has
    // arrived, so that everything sent to them before has arrived too. The
    // marker is not recorded.
    bool Settle();

private:
    void Read(int at);

    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    QList<Arrival> arrivals;
    quint16 markerPort = 0;
    int markers = 0;
};

// Sends one datagram to 127.0.0.1:to from 127.0.0.1:from (0: any port).
bool SendDatagram(const QByteArray &data, quint16 to, quint16 from = 0);

} // namespace testsupport
