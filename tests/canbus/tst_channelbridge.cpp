// SPDX-License-Identifier: GPL-3.0-or-later
// A bridge between two gateway channels played by this test's own sockets,
// the gateway's side on a thread of its own as corvane-bridge runs it, with
// no process started, so that ThreadSanitizer can watch frames cross between
// the threads and the bridge let go of both sides.
#include "ChannelBridge.h"
#include "DeviceFactory.h"
#include "FerrixKeys.h"
#include "GatewayProcess.h"
#include "Ports.h"
#include "UdpPeer.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <memory>

namespace {

// Channel 0 of the gateway that peer plays, connected at a free host port.
std::unique_ptr<QCanBusDevice> Open(const testsupport::UdpPeer &peer, quint16 hostPort)
{
    platform::Expected<std::unique_ptr<QCanBusDevice>> created =
        canbus::CreateDevice(QStringLiteral("127.0.0.1:%1/can0").arg(peer.Port()));
    if (!created)
        return nullptr;
    std::unique_ptr<QCanBusDevice> device = std::move(*created);
    device->setConfigurationParameter(canbus::HostPortKey, hostPort);
    return device->connectDevice() ? std::move(device) : nullptr;
}

QByteArray Numbered(quint32 number)
{
    QByteArray data(4, '\0');
    qToBigEndian(number, data.data());
    return gatewaytest::Record(0, 0, number & 0x7FF, data);
}

} // namespace

class TestChannelBridge : public QObject {
    Q_OBJECT
private slots:
    void framesCrossBothWaysInOrder();
};

// Numbered frames in datagrams of ten arrive from both sides at once; each
// side's peer receives the other's frames whole and in order, one datagram
// each, and the counts say so. A burst stays within what a peer's socket
// holds.
void TestChannelBridge::framesCrossBothWaysInOrder()
{
    constexpr int Count = 2000;
    constexpr int Burst = 100;
    testsupport::UdpPeer gatewayPeer(2);
    testsupport::UdpPeer devicePeer(2);
    const quint16 gatewayHost = testsupport::FreeUdpPort();
    const quint16 deviceHost = testsupport::FreeUdpPort();
    std::unique_ptr<QCanBusDevice> gateway = Open(gatewayPeer, gatewayHost);
    std::unique_ptr<QCanBusDevice> device = Open(devicePeer, deviceHost);
    QVERIFY(gateway && device);
    QThread gatewayThread;
    gatewayThread.start();
    gateway->moveToThread(&gatewayThread);
    auto bridge = std::make_unique<bridge::ChannelBridge>(QStringLiteral("test"), std::move(gateway), std::move(device));
    // The bridge lets go of the gateway's side in its thread, so it goes first.
    const auto letGo = qScopeGuard([&] {
        bridge.reset();
        gatewayThread.quit();
        gatewayThread.wait();
    });

    QList<QByteArray> expected;
    for (int first = 0; first < Count; first += 10) {
        QByteArray datagram;
        for (int number = first; number < first + 10; ++number) {
            datagram += Numbered(quint32(number));
            expected.append(Numbered(quint32(number)));
        }
        QVERIFY(gatewayPeer.Send(datagram, gatewayHost));
        QVERIFY(devicePeer.Send(datagram, deviceHost));
        if ((first + 10) % Burst == 0) {
            QTRY_COMPARE(devicePeer.Received(0).size(), first + 10);
            QTRY_COMPARE(gatewayPeer.Received(0).size(), first + 10);
        }
    }
    QCOMPARE(devicePeer.Received(0), expected);
    QCOMPARE(gatewayPeer.Received(0), expected);
    QCOMPARE(bridge->Report(), QStringLiteral("test: gateway to device %1 forwarded, 0 dropped; "
                                              "device to gateway %1 forwarded, 0 dropped").arg(Count));
    // Let go of while frames still cross.
    QVERIFY(gatewayPeer.Send(Numbered(Count), gatewayHost));
    QVERIFY(devicePeer.Send(Numbered(Count), deviceHost));
}

QTEST_GUILESS_MAIN(TestChannelBridge)
#include "tst_channelbridge.moc"
