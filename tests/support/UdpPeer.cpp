// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdpPeer.h"

#include <QTest>

namespace testsupport {

namespace {

std::unique_ptr<QUdpSocket> Bound(const QHostAddress &address, quint16 port)
{
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(address, port, QAbstractSocket::DontShareAddress))
        return nullptr;
    return socket;
}

} // namespace

UdpPeer::UdpPeer(int count)
{
    // The system gives a free first port; the ones after it may be taken,
    // and then another first port is tried.
    for (int attempt = 0; attempt < 100 && sockets.empty(); ++attempt) {
        std::vector<std::unique_ptr<QUdpSocket>> run;
        run.push_back(Bound(QHostAddress::LocalHost, 0));
        const quint16 first = run.front() ? run.front()->localPort() : 0;
        for (int next = first + 1; run.back() && int(run.size()) < count && next <= 65535; ++next)
            run.push_back(Bound(QHostAddress::LocalHost, quint16(next)));
        if (run.back() && int(run.size()) == count)
            sockets = std::move(run);
    }
    Q_ASSERT(!sockets.empty());
    for (int at = 0; at < int(sockets.size()); ++at)
        connect(sockets[std::size_t(at)].get(), &QUdpSocket::readyRead, this, [this, at] { Read(at); });
}

UdpPeer::UdpPeer(const QHostAddress &address, quint16 port)
{
    if (auto socket = Bound(address, port)) {
        sockets.push_back(std::move(socket));
        connect(sockets.front().get(), &QUdpSocket::readyRead, this, [this] { Read(0); });
    }
}

quint16 UdpPeer::Port(int index) const
{
    return sockets.empty() ? 0 : quint16(sockets.front()->localPort() + index);
}

QList<QByteArray> UdpPeer::Received(int at) const
{
    QList<QByteArray> data;
    for (const Arrival &arrival : arrivals)
        if (arrival.at == at)
            data.append(arrival.data);
    return data;
}

QList<QByteArray> UdpPeer::RecordsFrom(quint16 sourcePort) const
{
    QList<QByteArray> records;
    for (const Arrival &arrival : arrivals)
        if (arrival.sourcePort == sourcePort)
            for (int at = 0; at + 13 <= arrival.data.size(); at += 13)
                records << arrival.data.mid(at, 13);
    return records;
}

bool UdpPeer::Send(const QByteArray &data, quint16 to, int from)
{
    return sockets[std::size_t(from)]->writeDatagram(data, QHostAddress::LocalHost, to) == data.size();
}

bool UdpPeer::WaitForArrivals(int count)
{
    return QTest::qWaitFor([this, count] { return arrivals.size() >= count; });
}

bool UdpPeer::Settle()
{
    QUdpSocket marker;
    if (!marker.bind(QHostAddress::LocalHost, 0))
        return false;
    markerPort = marker.localPort();
    markers = 0;
    for (const auto &socket : sockets)
        if (marker.writeDatagram(QByteArray("marker"), socket->localAddress(), socket->localPort()) < 0)
            return false;
    const bool settled = QTest::qWaitFor([this] { return markers == int(sockets.size()); });
    markerPort = 0;
    return settled;
}

void UdpPeer::Read(int at)
{
    QUdpSocket &socket = *sockets[std::size_t(at)];
    // A bounded batch per call: against a sender that outruns this reader
    // (a run at interval 0 under a sanitizer), reading until the queue is
    // empty would never return to the event loop. Qt signals again while
    // datagrams remain.
    constexpr int Batch = 256;
    for (int read = 0; read < Batch && socket.hasPendingDatagrams(); ++read) {
        QByteArray data(int(socket.pendingDatagramSize()), Qt::Uninitialized);
        QHostAddress from;
        quint16 port = 0;
        socket.readDatagram(data.data(), data.size(), &from, &port);
        if (markerPort != 0 && port == markerPort)
            ++markers;
        else
            arrivals.append({at, data, from, port});
    }
}

bool SendDatagram(const QByteArray &data, quint16 to, quint16 from)
{
    UdpPeer sender(QHostAddress::LocalHost, from);
    return sender.IsBound() && sender.Send(data, to);
}

} // namespace testsupport
