// SPDX-License-Identifier: GPL-3.0-or-later
#include "Flood.h"
#include "TNMUDP.h"

#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

// The endpoint under a flood of datagrams: each datagram is presented as a
// window message of its own, so the window's other messages are not held
// back until the flood ends.
class TestEndpointFlood : public QObject {
    Q_OBJECT
private slots:
    void otherMessagesComeBetween();
};

void TestEndpointFlood::otherMessagesComeBetween()
{
    platform::TNMUDP endpoint;
    testsupport::Flood flood(QByteArray(50, '\x5A'), endpoint.BoundPort());
    QVERIFY(flood.Bound());
    // A window slower than the flood: each datagram's handler lasts until
    // two more have been sent (or a tenth of a second has passed).
    int presented = 0;
    connect(&endpoint, &platform::TNMUDP::OnDataReceived, this, [&] {
        ++presented;
        const quint64 seen = flood.Sent();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (flood.Sent() < seen + 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    });
    QTRY_VERIFY(presented > 0);

    // A message posted now is handled while the flood still goes on.
    bool handled = false;
    quint64 sentWhenHandled = 0;
    QTimer::singleShot(0, this, [&] {
        handled = true;
        sentWhenHandled = flood.Sent();
    });
    QTRY_VERIFY(handled);
    QTRY_VERIFY(flood.Sent() > sentWhenHandled);
    flood.Stop();
}

QTEST_MAIN(TestEndpointFlood)
#include "tst_endpointflood.moc"
