// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "ConfigRecords.h"
#include "ConfiguratorWindow.h"
#include "UdpPeer.h"

#include <QComboBox>

using testsupport::BoxRecorder;
using testsupport::ConfiguratorWindow;
using testsupport::UdpPeer;

namespace {

QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

// The window's start state with the panels that a 50-byte reply from the
// gateway's port leaves.
QStringList StateAfterReply(QStringList start, quint16 gatewayPort)
{
    // Just the prefix is replaced, so the start state must have an empty panel text; old text
    // would stay behind the new.
    start.replaceInStrings("Panel0=", QStringLiteral("Panel0=FromIP:127.0.0.1:Port:%1:Bytes:50").arg(gatewayPort));
    start.replaceInStrings("Panel1=", "Panel1=MAC Address:02-1A-2B-3C-4D-5E");
    return start;
}

} // namespace

// What the window does with the gateway's replies. (Every size of datagram
// from every kind of sender: tst_config_badinput.)
class TestConfigReplies : public QObject {
    Q_OBJECT
private slots:
    void replyFillsEveryField();
    void readThenReply();
    void droppedWhileNotConnected_data();
    void droppedWhileNotConnected();
    void writeAfterReply_data();
    void writeAfterReply();
};

// Unasked replies count too, each one filling the fields again; the window
// answers none.
void TestConfigReplies::replyFillsEveryField()
{
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    // Taken before connecting: the default reply has to restore exactly these field texts, so one
    // snapshot serves both rounds.
    const QStringList start = window.State();
    window.Click("ButtonConnect");
    for (int round = 1; round <= 2; ++round) {
        // Without this the fields would already hold the reply's values, and a reply that filled
        // nothing could pass.
        window.Click("ButtonClear");
        QVERIFY(gateway.Send(testsupport::ReplyBytes(), window.HostPort()));
        QTRY_COMPARE(window.datagramsSeen, round);
        QCOMPARE(window.State(), StateAfterReply(start, gateway.Port()));
    }
    // QTRY cannot wait for something that must not happen, so the peer settles before its empty
    // list counts as proof.
    QVERIFY(gateway.Settle());
    QVERIFY(gateway.Arrivals().isEmpty());
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConfigReplies::readThenReply()
{
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    window.Click("ButtonRead");
    // Compared at once, before any reply is sent, because the reply's traffic line replaces this
    // text in panel 0.
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));
    QTRY_COMPARE(gateway.Arrivals().size(), 1);
    protocol::TGatewayConfig config = protocol::DefaultConfig();
    // Highest and lowest bit set: the text 80000001 shows that all 32 bits come through unsigned
    // and in order.
    config.Can0.AccCode = 0x80000001;
    QVERIFY(gateway.Send(protocol::ReplyDatagram({config, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}}),
                         window.HostPort()));
    QTRY_COMPARE(window.Panel(0), QStringLiteral("FromIP:127.0.0.1:Port:%1:Bytes:50").arg(gateway.Port()));
    QCOMPARE(window.Panel(1), QStringLiteral("MAC Address:0A-0B-0C-0D-0E-0F"));
    QCOMPARE(window.Edit("EditAccCodeCan0")->text(), QStringLiteral("80000001"));
    QVERIFY(boxes.boxes.isEmpty());
}

// The gateway's reply changes nothing while the window is not connected.
void TestConfigReplies::droppedWhileNotConnected_data()
{
    QTest::addColumn<bool>("connectFirst");
    QTest::newRow("before connect") << false;
    QTest::newRow("after disconnect") << true;
}

void TestConfigReplies::droppedWhileNotConnected()
{
    QFETCH(bool, connectFirst);
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    if (connectFirst) {
        window.Click("ButtonConnect");
        // The same button disconnects on its second click.
        window.Click("ButtonConnect");
    }
    window.Click("ButtonClear");
    const QStringList before = window.State();
    // The endpoint holds a port even before connecting, so the reply goes to the port really
    // bound.
    QVERIFY(gateway.Send(testsupport::ReplyBytes(), window.form.Endpoint().BoundPort()));
    // Dropped datagrams are counted too; the wait proves that the reply arrived and was ignored,
    // not that it was late.
    QTRY_COMPARE(window.datagramsSeen, 1);
    QCOMPARE(window.State(), before);
    QVERIFY(boxes.boxes.isEmpty());
}

// A record shown and written back comes back whole, but for the mask and
// router bytes (always 255.255.255.0 and the device's address ending in 1),
// a filter mode the list does not hold (FF) and a self TX-RX beyond 1.
void TestConfigReplies::writeAfterReply_data()
{
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("defaults") << testsupport::RecordBytes() << testsupport::RecordBytes();
    // The mask bytes 01020304 come back as FFFFFF00, and the router bytes 05060708 as C0A80001,
    // made from device C0A80065.
    QTest::newRow("every field set, mask and router not kept")
        << Hex("0A0B0C0D1234C0A800650102030405060708ABCD"
               "0123456789ABCDEF01122301"
               "FEDCBA987654321000334400")
        << Hex("0A0B0C0D1234C0A80065FFFFFF00C0A80001ABCD"
               "0123456789ABCDEF01122301"
               "FEDCBA987654321000334400");
    protocol::TGatewayConfig beyond = protocol::DefaultConfig();
    beyond.Can0.FilterMode = 2;
    beyond.Can0.SelfTxRx = 5;
    beyond.Can1.FilterMode = 0xFF;
    beyond.Can1.SelfTxRx = 0xFF;
    protocol::TGatewayConfig kept = protocol::DefaultConfig();
    kept.Can0.FilterMode = kept.Can1.FilterMode = 0xFF;
    kept.Can0.SelfTxRx = kept.Can1.SelfTxRx = 1;
    QTest::newRow("filter 2 and FF, self TX-RX 5 and FF")
        << testsupport::RecordBytes(beyond) << testsupport::RecordBytes(kept);
    // Device 0A0B0C0D gives router 0A0B0C01. CAN0's filter 02 has no list item and returns as FF,
    // while CAN1's 01 is Dual and stays; its self TX-RX 05 ticks the box and returns as 01.
    QTest::newRow("device 10.11.12.13, CAN1 dual")
        << Hex("C0A8003712C00A0B0C0D0102030405060708ABCD"
               "00000000FFFFFFFF02001400"
               "00000000FFFFFFFF01001405")
        << Hex("C0A8003712C00A0B0C0DFFFFFF000A0B0C01ABCD"
               "00000000FFFFFFFFFF001400"
               "00000000FFFFFFFF01001401");
}

void TestConfigReplies::writeAfterReply()
{
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, written);
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    QVERIFY(gateway.Send(testsupport::ReplyBytes(testsupport::RecordOf(shown)), window.HostPort()));
    QTRY_COMPARE(window.datagramsSeen, 1);
    // The record is built from what the fields show, so the click has to follow the reply.
    window.Click("ButtonWrite");
    QTRY_COMPARE(gateway.Arrivals().size(), 1);
    // A write is the bytes AA BB followed by the 44-byte record.
    QCOMPARE(gateway.Arrivals()[0].data.toHex(' ').toUpper(), (Hex("AABB") + written).toHex(' ').toUpper());
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestConfigReplies)
#include "tst_configreplies.moc"
