// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "Flood.h"
#include "Resources.h"
#include "TesterWindow.h"
#include "UdpPeer.h"

using testsupport::PanelText;
using testsupport::TesterWindow;

namespace {

const QByteArray OneRecord = QByteArray::fromHex("0100000123AA00000000000000");
const QByteArray LastRecord = QByteArray::fromHex("01000005A5EE00000000000000");

// What the heap in use (not the resident memory: the arena of every
// receiver and sender thread keeps memory after a free) may grow by, after
// a warm-up, for each cycle of a loop.
//
// A new window that is shown grows Qt's painting caches until they reach
// their limit, by up to 70 kB a window as measured; a window whose
// connection left its receive buffer behind (64 slots of 13000 bytes)
// would add 832 kB.
constexpr long WindowKilobytes = 256;
// A window that stays connects again and again: under 0.1 kB a connection
// as measured. A receive buffer left behind by each connection (832 kB),
// or a copy of each of the thousands of datagrams counted, breaks this
// bound.
constexpr long ConnectionBytes = 256;

} // namespace

// Windows closed while traffic runs, many times over: nothing crashes or
// hangs, every socket comes back, the heap does not grow with the cycles,
// and the counts of a run are what arrived.
class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void closeDuringAFlood();
    void closeDuringASendingRun();
    void reconnectDuringARunAndAFlood();
};

void TestSoak::closeDuringAFlood()
{
    testsupport::BoxRecorder boxes;
    int sockets = 0;
    long heap = 0;
    long memory = 0;
    quint64 flooded = 0;
    constexpr int Cycles = 100;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        // The first window brings Qt's one-time set-up; measuring starts
        // after it.
        if (cycle == 1) {
            sockets = testsupport::OpenSocketCount();
            heap = testsupport::SettledHeapKilobytes();
            memory = testsupport::ResidentKilobytes();
        }
        testsupport::UdpPeer gateway(2);
        TesterWindow tester(gateway.Port());
        // Host port 0: the system gives a free one, which no other socket
        // can take between two windows.
        tester.Edit("EditHostUdpPort")->setText("0");
        tester.form.show();
        tester.Click("ButtonConnect");
        QVERIFY(tester.form.Connected());
        testsupport::Flood flood(OneRecord, tester.form.Connection()->TesterSocket->LocalPort());
        QVERIFY(flood.Bound());
        // The device port field tells the channels apart: the flood's port is CAN0.
        tester.Edit("EditDevUdpPort")->setText(QString::number(flood.Port()));
        QTRY_VERIFY(tester.Count(1) > 0);
        QVERIFY(tester.form.close());
        QVERIFY(!tester.form.Connected());
        flood.Stop();
        flooded += flood.Sent();
    }
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());
    const long grown = testsupport::SettledHeapKilobytes() - heap;
    qInfo("%d windows closed during floods of %llu datagrams in all; sockets %d; heap in use "
          "grew by %ld kB; resident memory %ld kB before, %ld kB after",
          Cycles, flooded, sockets, grown, memory, testsupport::ResidentKilobytes());
    QCOMPARE_LT(grown, (Cycles - 1) * WindowKilobytes);
}

void TestSoak::closeDuringASendingRun()
{
    testsupport::BoxRecorder boxes;
    int sockets = 0;
    long heap = 0;
    long memory = 0;
    constexpr int Cycles = 100;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        if (cycle == 1) {
            sockets = testsupport::OpenSocketCount();
            heap = testsupport::SettledHeapKilobytes();
            memory = testsupport::ResidentKilobytes();
        }
        testsupport::UdpPeer gateway(2);
        TesterWindow tester(gateway.Port());
        // A negative total runs until stopped; an interval of 0 sends as fast
        // as the system takes datagrams, so it is kept to a few runs.
        tester.Edit("EditSendTotalFrame")->setText("-1");
        tester.Edit("EditInterval")->setText(cycle % 10 == 0 ? "0" : "1");
        tester.form.show();
        tester.Click("ButtonConnect");
        tester.Click("ButtonSend");
        QVERIFY(tester.form.Sending());
        QTRY_VERIFY(!gateway.Arrivals().isEmpty());
        QVERIFY(tester.form.close());
        QVERIFY(!tester.form.Sending());
        QVERIFY(!tester.form.Connected());
    }
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());
    const long grown = testsupport::SettledHeapKilobytes() - heap;
    qInfo("%d windows closed during a sending run; sockets %d; heap in use grew by %ld kB; "
          "resident memory %ld kB before, %ld kB after",
          Cycles, sockets, grown, memory, testsupport::ResidentKilobytes());
    QCOMPARE_LT(grown, (Cycles - 1) * WindowKilobytes);

    // After all that, a run counts exactly what it sent.
    testsupport::UdpPeer gateway(2);
    TesterWindow tester(gateway.Port());
    tester.Edit("EditSendTotalFrame")->setText("200");
    tester.Edit("EditInterval")->setText("1");
    tester.Click("ButtonConnect");
    tester.Click("ButtonSend");
    QTRY_VERIFY_WITH_TIMEOUT(!tester.form.Sending(), 20000);
    QTRY_COMPARE(gateway.Received(0).size(), 200);
    QCOMPARE(tester.Panel(0), PanelText(0, 200));
    QVERIFY(boxes.boxes.isEmpty());
}

// A thousand connections, each starting a sending run and ending it by its
// disconnect, while a flood from the device arrives: the sender, the
// receiver and the window part a thousand times over, counting as they go.
void TestSoak::reconnectDuringARunAndAFlood()
{
    testsupport::BoxRecorder boxes;
    testsupport::UdpPeer gateway(2);
    TesterWindow tester(gateway.Port());
    testsupport::Flood flood(OneRecord, tester.hostPort);
    QVERIFY(flood.Bound());
    // The device port field tells the channels apart: the flood's port is
    // CAN0, so what it sends is counted; the runs send to it.
    tester.Edit("EditDevUdpPort")->setText(QString::number(flood.Port()));
    tester.Edit("EditSendTotalFrame")->setText("-1");
    // The first connection, its run and the first records counted bring
    // Qt's one-time set-up; measuring starts after them.
    tester.Click("ButtonConnect");
    tester.Click("ButtonSend");
    QTRY_VERIFY(tester.Count(0) > 0 && tester.Count(1) > 0);
    tester.Click("ButtonConnect");
    tester.Click("ButtonClear");
    const int sockets = testsupport::OpenSocketCount();
    const long heap = testsupport::SettledHeapKilobytes();
    const long memory = testsupport::ResidentKilobytes();
    constexpr int Cycles = 1000;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        tester.Edit("EditInterval")->setText(cycle % 10 == 0 ? "0" : "1");
        tester.Click("ButtonConnect");
        QVERIFY(tester.form.Connected());
        tester.Click("ButtonSend");
        QVERIFY(tester.form.Sending());
        if (cycle % 3 == 0)
            QCoreApplication::processEvents();
        tester.Click("ButtonConnect");
        QVERIFY(!tester.form.Connected());
        QVERIFY(!tester.form.Sending());
    }
    flood.Stop();
    QCoreApplication::processEvents();
    QVERIFY(tester.Count(1) <= flood.Sent());
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    QVERIFY(boxes.boxes.isEmpty());
    const quint32 counted = tester.Count(1);
    // The tables hold up to a thousand rows each, whatever came before.
    tester.Click("ButtonClear");
    const long grown = testsupport::SettledHeapKilobytes() - heap;
    qInfo("%d connects, each with a sending run, during a flood of %llu datagrams (%u counted); "
          "sockets %d; heap in use grew by %ld kB; resident memory %ld kB before, %ld kB after",
          Cycles, flood.Sent(), counted, sockets, grown, memory, testsupport::ResidentKilobytes());
    QCOMPARE_LT(grown, Cycles * ConnectionBytes / 1024);

    // After all that, a fresh connection counts what arrives on it exactly
    // once, and a run counts exactly what it sent.
    tester.Edit("EditDevUdpPort")->setText(QString::number(gateway.Port()));
    tester.Click("ButtonConnect");
    for (int i = 0; i < 10; ++i)
        QVERIFY(gateway.Send(OneRecord + OneRecord, tester.hostPort));
    // A last record of its own identifier: once it is listed, all before it
    // has been counted.
    QVERIFY(gateway.Send(LastRecord, tester.hostPort));
    QTRY_VERIFY(tester.RowCount(0) > 0 && tester.Row(0, tester.RowCount(0) - 1)[2] == "0x000005A5 ");
    QCOMPARE(tester.Panel(1), PanelText(1, 21));
    tester.Edit("EditSendTotalFrame")->setText("50");
    tester.Click("ButtonSend");
    QTRY_VERIFY_WITH_TIMEOUT(!tester.form.Sending(), 20000);
    QCOMPARE(tester.Panel(0), PanelText(0, 50));
    QTRY_COMPARE(gateway.Received(0).size(), 50);
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
