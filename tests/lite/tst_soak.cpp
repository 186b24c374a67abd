#include "Boxes.h"
#include "Connection.h"
#include "Flood.h"
#include "LiteDialog.h"
#include "Resources.h"
#include "UdpPeer.h"
#include "UdpSocket.h"

#include <arpa/inet.h>

using testsupport::LiteDialog;
using testsupport::PacketLine;

namespace {

const QByteArray OneRecord = QByteArray::fromHex("0100000123AA00000000000000");

} // namespace

// The compact tester connected and disconnected, and closed, many times
// while a flood arrives: nothing crashes or hangs, no box appears, every
// socket comes back, and a fresh connection lists exactly what arrives.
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
    const int sockets = testsupport::OpenSocketCount();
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
    qInfo("%d connects during a flood of %llu datagrams; sockets %d; "
          "resident memory %ld kB before, %ld kB after",
          Cycles, flood.Sent(), sockets, memory, testsupport::ResidentKilobytes());

    tester.Click("IDC_CLEAR");
    tester.Click("IDC_CONNECT");
    auto sender = platform::UdpSocket::Open();
    QVERIFY(sender->Bind(0));
    const QByteArray two = OneRecord + OneRecord;
    for (int i = 0; i < 10; ++i)
        QVERIFY(sender->SendTo(two.constData(), 26, {htonl(INADDR_LOOPBACK), tester.hostPort}));
    const QByteArray marker(13, '\x7e');
    QVERIFY(gateway.Send(marker, tester.hostPort));
    QTRY_COMPARE(tester.Lines().last(), PacketLine(marker));
    QCOMPARE(tester.LineCount(), 1 + 20 + 1);
    QVERIFY(boxes.boxes.isEmpty());
}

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
