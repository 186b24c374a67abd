#include "FakeGateway.h"

namespace testsupport {

FakeGateway::FakeGateway()
{
    for (int attempt = 0; attempt < 100 && devicePort == 0; ++attempt) {
        auto first = std::make_unique<QUdpSocket>();
        auto second = std::make_unique<QUdpSocket>();
        if (!first->bind(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = first->localPort();
        if (port == 65535 || !second->bind(QHostAddress::LocalHost, port + 1))
            continue;
        sockets[0] = std::move(first);
        sockets[1] = std::move(second);
        devicePort = port;
    }
    Q_ASSERT(devicePort != 0);
    for (int channel = 0; channel < 2; ++channel)
        connect(sockets[channel].get(), &QUdpSocket::readyRead, this,
                [this, channel] { Read(channel); });
}

QList<QByteArray> FakeGateway::Received(int channel) const
{
    QList<QByteArray> data;
    for (const Arrival &arrival : arrivals)
        if (arrival.channel == channel)
            data.append(arrival.data);
    return data;
}

bool FakeGateway::Send(int channel, const QByteArray &data, quint16 hostPort)
{
    return sockets[channel]->writeDatagram(data, QHostAddress::LocalHost, hostPort) == data.size();
}

void FakeGateway::Read(int channel)
{
    QUdpSocket &socket = *sockets[channel];
    while (socket.hasPendingDatagrams()) {
        QByteArray data(int(socket.pendingDatagramSize()), Qt::Uninitialized);
        quint16 port = 0;
        socket.readDatagram(data.data(), data.size(), nullptr, &port);
        arrivals.append({channel, data, port});
    }
}

bool SendDatagram(const QByteArray &data, quint16 to, quint16 from)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, from))
        return false;
    return socket.writeDatagram(data, QHostAddress::LocalHost, to) == data.size();
}

} // namespace testsupport
