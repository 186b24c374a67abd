#include "Boxes.h"
#include "Configurator.h"
#include "FakeGateway.h"
#include "Flood.h"
#include "Resources.h"
#include "Ports.h"

namespace {

const QByteArray Reply = QByteArray::fromHex("C0A8003712C0C0A80065FFFFFF00C0A800010FA0"
                                             "00000000FFFFFFFF00001400"
                                             "00000000FFFFFFFF00001400"
                                             "021A2B3C4D5E");

} // namespace

// The configurator connected and disconnected, and closed, many times while
// replies flood its port from the gateway's: nothing crashes or hangs, no
// box appears, every socket comes back, and a fresh reply still fills
// the window.
class TestConfigSoak : public QObject {
    Q_OBJECT
private slots:
    void reconnectDuringAFlood();
    void closeDuringAFlood();
};

void TestConfigSoak::reconnectDuringAFlood()
{
    testsupport::BoxRecorder boxes;
    Configurator window;
    auto flood = std::make_unique<testsupport::Flood>(Reply, 4800, 3000);
    QVERIFY(flood->Bound());
    // The first reply shown brings Qt's one-time set-up; measuring starts
    // after it.
    window.Click("ButtonConnect");
    QTRY_VERIFY(!window.Panel(1).isEmpty());
    window.Click("ButtonConnect");
    const int sockets = testsupport::OpenSocketCount();
    const long memory = testsupport::ResidentKilobytes();
    constexpr int Cycles = 1000;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        window.Click("ButtonConnect");
        QVERIFY(window.form.Connected());
        if (cycle % 3 == 0)
            QCoreApplication::processEvents();
        window.Click("ButtonConnect");
        QVERIFY(!window.form.Connected());
    }
    flood->Stop();
    QCoreApplication::processEvents();
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());
    qInfo("%d connects during a flood of %llu replies; sockets %d; "
          "resident memory %ld kB before, %ld kB after",
          Cycles, flood->Sent(), sockets, memory, testsupport::ResidentKilobytes());
    // Port 3000 is the gateway's again.
    flood.reset();

    window.Click("ButtonConnect");
    window.Click("ButtonClear");
    QVERIFY(testsupport::SendDatagram(Reply, 4800, 3000));
    QTRY_COMPARE(window.Panel(0), QStringLiteral("FromIP:127.0.0.1:Port:3000:Bytes:50"));
    QCOMPARE(window.Panel(1), QStringLiteral("MAC Address:02-1A-2B-3C-4D-5E"));
    QCOMPARE(window.Edit("EditDevUdpPort")->text(), QStringLiteral("4000"));
}

void TestConfigSoak::closeDuringAFlood()
{
    testsupport::BoxRecorder boxes;
    testsupport::Flood flood(Reply, 4800, 3000);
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
        Configurator window;
        window.form.show();
        window.Click("ButtonConnect");
        QVERIFY(window.form.Connected());
        QTRY_VERIFY(!window.Panel(1).isEmpty());
        QVERIFY(window.form.close());
        // Closing let go of the host port.
        QVERIFY(window.form.Endpoint().BoundPort() != 4800);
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
