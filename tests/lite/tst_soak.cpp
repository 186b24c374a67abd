// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "Connection.h"
#include "Flood.h"
#include "LiteDialog.h"
#include "Resources.h"
#include "UdpPeer.h"

using testsupport::LiteDialog;
using testsupport::PacketLine;

namespace {

const QByteArray OneRecord = QByteArray::fromHex("0100000123AA00000000000000");

// What the heap in use (not the resident memory: the arena of every receive
// thread keeps memory after a free) may grow by, after a warm-up, for each
// connection of a dialog that stays: under 0.1 kB as measured. A record
// kept for each of the tens of thousands of datagrams listed and cleared,
// or the connection's socket and thread left behind, break it.
constexpr long ConnectionBytes = 256;

} // namespace

// The compact tester connected and disconnected, and closed, many times
// while a flood arrives: nothing crashes or hangs, no box appears, every
// socket comes back, the heap does not grow with the connections, and a
// fresh connection lists exactly what arrives.
class TestLiteSoak : public QObject {
    Q_OBJECT
private slots:
    void reconnectDuringAFlood();
    void closeDuringAFlood();
};

void TestLiteSoak::reconnectDuringAFlood()
{
    testsupport::BoxRecorder boxes;
    testsupport::UdpPeer gateway(2);
    LiteDialog tester(gateway.Port());
    testsupport::Flood flood(OneRecord, tester.hostPort);
    QVERIFY(flood.Bound());
    // The first connection and the first records listed bring Qt's
    // one-time set-up; measuring starts after them.
    tester.Click("IDC_CONNECT");
    QTRY_VERIFY(tester.LineCount() > 1);
    tester.Click("IDC_CONNECT");
    tester.Click("IDC_CLEAR");
    const int sockets = testsupport::OpenSocketCount();
    const long heap = testsupport::SettledHeapKilobytes();
    const long memory = testsupport::ResidentKilobytes();
    constexpr int Cycles = 1000;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        tester.Click("IDC_CONNECT");
        QVERIFY(tester.Connected());
        if (cycle % 3 == 0)
            QCoreApplication::processEvents();
        tester.Click("IDC_CONNECT");
        QVERIFY(!tester.Connected());
        if (cycle % 50 == 0)
            tester.Click("IDC_CLEAR");
    }
    flood.Stop();
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());
    // The list keeps every line until it is emptied.
    tester.Click("IDC_CLEAR");
    const long grown = testsupport::SettledHeapKilobytes() - heap;
    qInfo("%d connects during a flood of %llu datagrams; sockets %d; heap in use grew by %ld kB; "
          "resident memory %ld kB before, %ld kB after",
          Cycles, flood.Sent(), sockets, grown, memory, testsupport::ResidentKilobytes());
    QCOMPARE_LT(grown, Cycles * ConnectionBytes / 1024);

    tester.Click("IDC_CONNECT");
    testsupport::UdpPeer sender;
    for (int i = 0; i < 10; ++i)
        QVERIFY(sender.Send(OneRecord + OneRecord, tester.hostPort));
    const QByteArray marker(13, '\x7e');
    QVERIFY(gateway.Send(marker, tester.hostPort));
    QTRY_COMPARE(tester.Lines().last(), PacketLine(marker));
    QCOMPARE(tester.LineCount(), 1 + 20 + 1);
    QVERIFY(boxes.boxes.isEmpty());
}

// Memory is only reported here: every new dialog that is shown grows Qt's
// caches for painting text until they reach their limits, which no bound
// could tell from the few hundred bytes of a connection left behind. The
// reconnect test bounds those.
void TestLiteSoak::closeDuringAFlood()
{
    testsupport::BoxRecorder boxes;
    int sockets = 0;
    long memory = 0;
    quint64 flooded = 0;
    constexpr int Cycles = 100;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        // The first dialog brings Qt's one-time set-up; measuring starts
        // after it.
        if (cycle == 1) {
            sockets = testsupport::OpenSocketCount();
            memory = testsupport::ResidentKilobytes();
        }
        testsupport::UdpPeer gateway(2);
        LiteDialog tester(gateway.Port());
        // Host port 0: the system gives a free one, which no other socket
        // can take between two dialogs.
        tester.Edit("IDC_HOST_PORT")->setText("0");
        tester.Click("IDC_CONNECT");
        QVERIFY(tester.Connected());
        testsupport::Flood flood(OneRecord, lite::g_udpSocket->LocalPort());
        QVERIFY(flood.Bound());
        QTRY_VERIFY(tester.LineCount() > 1);
        QTest::keyClick(&tester.dialog, Qt::Key_Escape);
        QVERIFY(!tester.dialog.isVisible());
        QVERIFY(!lite::g_udpSocket);
        flood.Stop();
        flooded += flood.Sent();
    }
    QCoreApplication::processEvents();
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());
    qInfo("%d dialogs closed during floods of %llu datagrams in all; sockets %d; "
          "resident memory %ld kB before, %ld kB after",
          Cycles, flooded, sockets, memory, testsupport::ResidentKilobytes());
}

QTEST_MAIN(TestLiteSoak)
#include "tst_soak.moc"
