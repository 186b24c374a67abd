#include "ConfigGateway.h"

#include <QTest>

namespace testsupport {

FakeConfigGateway::FakeConfigGateway(const QHostAddress &address)
{
    socket.bind(address, 3000, QAbstractSocket::DontShareAddress);
    connect(&socket, &QUdpSocket::readyRead, this, &FakeConfigGateway::Read);
}

bool FakeConfigGateway::Settle()
{
    QUdpSocket marker;
    if (!marker.bind(QHostAddress::LocalHost, 0))
        return false;
    markerPort = marker.localPort();
    markerArrived = false;
    if (marker.writeDatagram(QByteArray("marker"), socket.localAddress(), 3000) < 0)
        return false;
    return QTest::qWaitFor([this] { return markerArrived; });
}

bool FakeConfigGateway::Reply(const QByteArray &data, quint16 hostPort)
{
    return socket.writeDatagram(data, QHostAddress::LocalHost, hostPort) == data.size();
}

void FakeConfigGateway::Read()
{
    while (socket.hasPendingDatagrams()) {
        QByteArray data(int(socket.pendingDatagramSize()), Qt::Uninitialized);
        quint16 port = 0;
        socket.readDatagram(data.data(), data.size(), nullptr, &port);
        if (markerPort != 0 && port == markerPort)
            markerArrived = true;
        else
            arrivals.append({data, port});
    }
}

} // namespace testsupport
