// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "ConfigRecords.h"
#include "ConfiguratorWindow.h"
#include "Flood.h"
#include "Ports.h"
#include "Resources.h"
#include "UdpPeer.h"

using testsupport::ConfiguratorWindow;

namespace {

// What the heap in use may grow by, after a warm-up, for each connection of
// a window that stays: under 0.1 kB as measured. A socket object kept for
// each bind (two a cycle, over a kilobyte each) or a copy of each of the
// thousands of replies breaks it.
constexpr long ConnectionBytes = 256;

} // namespace

// The configurator connected and disconnected, and closed, many times while
// replies flood its port from the gateway's: nothing crashes or hangs, no
// box appears, every socket comes back, the heap does not grow with the
// connections, and a fresh reply still fills the window.
class TestConfigSoak : public QObject {
    Q_OBJECT
private slots:
    void reconnectDuringAFlood();
    void closeDuringAFlood();
};

void TestConfigSoak::reconnectDuringAFlood()
{
    testsupport::BoxRecorder boxes;
    const quint16 hostPort = testsupport::FreeUdpPort();
    auto flood = std::make_unique<testsupport::Flood>(testsupport::ReplyBytes(), hostPort);
    QVERIFY(flood->Bound());
    // The flood comes from the gateway's port.
    const quint16 gatewayPort = flood->Port();
    ConfiguratorWindow window(gatewayPort, hostPort);
    // The first reply shown brings Qt's one-time set-up; measuring starts
    // after it.
    window.Click("ButtonConnect");
    QTRY_VERIFY(!window.Panel(1).isEmpty());
    window.Click("ButtonConnect");
    const int sockets = testsupport::OpenSocketCount();
    const long heap = testsupport::SettledHeapKilobytes();
    const long memory = testsupport::ResidentKilobytes();
    constexpr int Cycles = 1000;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        window.Click("ButtonConnect");
        QVERIFY(window.form.Connected());
        // Now and then what the event loop does between two clicks: the
        // replies that came are shown, the sockets let go are deleted.
        if (cycle % 3 == 0) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        window.Click("ButtonConnect");
        QVERIFY(!window.form.Connected());
    }
    flood->Stop();
    QCoreApplication::processEvents();
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());
    const long grown = testsupport::SettledHeapKilobytes() - heap;
    qInfo("%d connects during a flood of %llu replies; sockets %d; heap in use grew by %ld kB; "
          "resident memory %ld kB before, %ld kB after",
          Cycles, flood->Sent(), sockets, grown, memory, testsupport::ResidentKilobytes());
    QCOMPARE_LT(grown, Cycles * ConnectionBytes / 1024);
    // The gateway's port is free for the next reply.
    flood.reset();

    window.Click("ButtonConnect");
    window.Click("ButtonClear");
    QVERIFY(testsupport::SendDatagram(testsupport::ReplyBytes(), hostPort, gatewayPort));
    QTRY_COMPARE(window.Panel(0), QStringLiteral("FromIP:127.0.0.1:Port:%1:Bytes:50").arg(gatewayPort));
    QCOMPARE(window.Panel(1), QStringLiteral("MAC Address:02-1A-2B-3C-4D-5E"));
    QCOMPARE(window.Edit("EditDevUdpPort")->text(), QStringLiteral("4000"));
}

// Memory is only reported here: every new window that is shown grows Qt's
// caches for painting text until they reach their limits, which no bound
// could tell from a socket object left behind. The reconnect test bounds
// that.
void TestConfigSoak::closeDuringAFlood()
{
    testsupport::BoxRecorder boxes;
    const quint16 hostPort = testsupport::FreeUdpPort();
    testsupport::Flood flood(testsupport::ReplyBytes(), hostPort);
    QVERIFY(flood.Bound());
    int sockets = 0;
    long memory = 0;
    constexpr int Cycles = 100;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        // The first window brings Qt's one-time set-up; measuring starts
        // after it.
        if (cycle == 1) {
            sockets = testsupport::OpenSocketCount();
            memory = testsupport::ResidentKilobytes();
        }
        ConfiguratorWindow window(flood.Port(), hostPort);
        window.form.show();
        window.Click("ButtonConnect");
        QVERIFY(window.form.Connected());
        QTRY_VERIFY(!window.Panel(1).isEmpty());
        QVERIFY(window.form.close());
        // Closing let go of the host port.
        QVERIFY(window.form.Endpoint().BoundPort() != hostPort);
    }
    flood.Stop();
    QCoreApplication::processEvents();
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());
    qInfo("%d windows closed during a flood of %llu replies; sockets %d; "
          "resident memory %ld kB before, %ld kB after",
          Cycles, flood.Sent(), sockets, memory, testsupport::ResidentKilobytes());
}

QTEST_MAIN(TestConfigSoak)
#include "tst_config_soak.moc"
