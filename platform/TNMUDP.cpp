// SPDX-License-Identifier: GPL-3.0-or-later
#include "TNMUDP.h"

#include "Exceptions.h"
#include "UdpSocket.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

[[noreturn]] void NoSocket(int error)
{
    throw UDPSockError(QStringLiteral("Unknown Error No. %1").arg(error));
}

// A UDP socket bound to port on every local address, without address
// sharing, so that a port another program holds is refused; -1 when bind
// fails. Throws when the system gives no socket.
int BoundDescriptor(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        NoSocket(errno);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The address a dotted-decimal text names, or null for any other text.
QHostAddress DottedAddress(const QString &text)
{
    const std::uint32_t address = InetAddr(text);
    return address == INADDR_NONE ? QHostAddress() : QHostAddress(ntohl(address));
}

} // namespace

TNMUDP::TNMUDP(QObject *parent) : QObject(parent) { SetLocalPort(0); }

TNMUDP::~TNMUDP() = default;

bool TNMUDP::SetLocalPort(quint16 port)
{
    localPort = port;
    CloseSocket();
    const int fd = BoundDescriptor(port);
    if (fd < 0)
        return false;
    auto *opened = new QUdpSocket(this);
    // From here on Qt owns the descriptor, whether or not it takes it.
    if (!opened->setSocketDescriptor(fd, QAbstractSocket::BoundState)) {
        const int error = errno;
        delete opened;
        NoSocket(error);
    }
    // Qt turns broadcast on for every UDP socket; this endpoint sends to
    // unicast addresses only.
    const int off = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &off, sizeof off);
    connect(opened, &QUdpSocket::readyRead, this, [this, opened] { ReadPending(opened); });
    socket = opened;
    return true;
}

quint16 TNMUDP::BoundPort() const { return socket ? socket->localPort() : 0; }

void TNMUDP::CloseSocket()
{
    if (!socket)
        return;
    // The port is free at once; the object goes once its signals are done,
    // since this may run inside one of them.
    socket->abort();
    socket->deleteLater();
    socket = nullptr;
}

void TNMUDP::ReadPending(QUdpSocket *from)
{
    // One datagram for each notification, as one window message each: the
    // socket notifies again while more are waiting, so under a flood the
    // window's other messages (clicks, paints, closing) still come between.
    if (from != socket || !from->hasPendingDatagrams())
        return;
    if (from->pendingDatagramSize() > BufferSize) {
        from->readDatagram(nullptr, 0);
        return;
    }
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 got = from->readDatagram(datagram.data(), BufferSize, &sender, &senderPort);
    if (got < 0)
        return;
    datagramLength = int(got);
    emit OnDataReceived(datagramLength, sender.toString(), senderPort);
}

int TNMUDP::ReadDatagram(void *buffer, int size) const
{
    const int count = qMin(size, datagramLength);
    std::memcpy(buffer, datagram.data(), size_t(count));
    return count;
}

void TNMUDP::SendDatagram(const QByteArray &stream)
{
    if (stream.isEmpty())
        throw Exception(QStringLiteral("Invalid stream"));
    QHostAddress to = Resolve(remoteHost);
    if (to.isNull()) {
        bool handled = false;
        emit OnInvalidHost(handled);
        if (handled)
            to = Resolve(remoteHost);
    }
    if (to.isNull())
        throw UDPSockError(QStringLiteral("Host Lookup Canceled"));
    if (to == QHostAddress(QHostAddress::AnyIPv4))
        throw UDPSockError(QStringLiteral("Null Remote Address"));
    // A refused send is not reported; the socket is read only now because a
    // lookup may have let a click replace it.
    if (socket)
        socket->writeDatagram(stream, to, remotePort);
    emit OnDataSend();
}

QHostAddress TNMUDP::RemoteAddress() const
{
    const QHostAddress dotted = DottedAddress(remoteHost);
    if (!dotted.isNull() || remoteHost != lookedUpHost)
        return dotted;
    return lookedUpAddress;
}

QHostAddress TNMUDP::Resolve(const QString &host)
{
    const QHostAddress dotted = DottedAddress(host);
    return dotted.isNull() ? LookUp(host) : dotted;
}

QHostAddress TNMUDP::LookUp(const QString &name)
{
    QEventLoop loop;
    bool done = false;
    QHostAddress found;
    const int id = QHostInfo::lookupHost(name, &loop, [&](const QHostInfo &info) {
        for (const QHostAddress &address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                found = address;
                break;
            }
        }
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    if (!done) {
        // The application is quitting: the name stays unresolved.
        QHostInfo::abortHostLookup(id);
        return {};
    }
    if (!found.isNull()) {
        lookedUpHost = name;
        lookedUpAddress = found;
    }
    return found;
}

} // namespace platform
