// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>

class QUdpSocket;

namespace platform {

// An event-driven UDP endpoint that lives on the window thread: it always
// holds one IPv4 socket, receives on it between window messages and raises
// one OnDataReceived per datagram. RemoteHost and RemotePort are read at each
// send. Errors are thrown as UDPSockError.
class TNMUDP : public QObject {
    Q_OBJECT
public:
    // Largest datagram the endpoint presents; a longer one is dropped unseen.
    static constexpr int BufferSize = 2048;

    // Opens the endpoint on a free port.
    explicit TNMUDP(QObject *parent = nullptr);
    ~TNMUDP() override;

    QString RemoteHost() const { return remoteHost; }
    void SetRemoteHost(const QString &host) { remoteHost = host; }
    quint16 RemotePort() const { return remotePort; }
    void SetRemotePort(quint16 port) { remotePort = port; }

    quint16 LocalPort() const { return localPort; }
    // Closes the socket, opens a new one bound to port on every local address
    // (0: a free port the system chooses) and receives on it at once. The
    // port is never shared, so false means another socket holds it; the
    // endpoint then has no socket until LocalPort is set again. Throws
    // UDPSockError when the system gives no socket at all.
    bool SetLocalPort(quint16 port);
    // The port the socket is bound to; 0 while there is none.
    quint16 BoundPort() const;

    // Sends the whole stream as one datagram to RemoteHost:RemotePort, then
    // raises OnDataSend whether or not the network took it. A dotted address
    // is used as it stands; a name is looked up while window messages go on
    // being dispatched, and when that fails OnInvalidHost may supply another
    // RemoteHost, which is resolved once more.
    void SendDatagram(const QByteArray &stream);

    // Inside OnDataReceived: copies the datagram just received, up to size
    // bytes, into buffer and gives the number of bytes copied.
    int ReadDatagram(void *buffer, int size) const;

    // The address RemoteHost designates: a dotted address itself, a name the
    // address its last lookup at a send found; null when there is none.
    QHostAddress RemoteAddress() const;

signals:
    void OnDataReceived(int NumberBytes, const QString &FromIP, quint16 Port);
    void OnDataSend();
    void OnInvalidHost(bool &handled);

private:
    void CloseSocket();
    void ReadPending(QUdpSocket *from);
    QHostAddress Resolve(const QString &host);
    QHostAddress LookUp(const QString &name);

    QString remoteHost;
    quint16 remotePort = 0;
    quint16 localPort = 0;
    QUdpSocket *socket = nullptr;

    // The name of the last lookup and the address it found.
    QString lookedUpHost;
    QHostAddress lookedUpAddress;

    std::array<char, BufferSize> datagram{};
    int datagramLength = 0;
};

} // namespace platform
