#include "Boxes.h"
#include "ConfigGateway.h"
#include "Configurator.h"
#include "FakeGateway.h"
#include "Ports.h"

using testsupport::BoxRecorder;
using testsupport::FakeConfigGateway;

namespace {

QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

const QByteArray DefaultReply = Hex("C0A8003712C0C0A80065FFFFFF00C0A800010FA0"
                                    "00000000FFFFFFFF00001400"
                                    "00000000FFFFFFFF00001400"
                                    "021A2B3C4D5E");

// The window's start state with the panels a reply of length bytes leaves.
QStringList StateAfterReply(QStringList start, int length)
{
    start.replaceInStrings("Panel0=",
                           "Panel0=FromIP:127.0.0.1:Port:3000:Bytes:" + QString::number(length));
    start.replaceInStrings("Panel1=", "Panel1=MAC Address:02-1A-2B-3C-4D-5E");
    return start;
}

} // namespace

class TestConfigReplies : public QObject {
    Q_OBJECT
private slots:
    void replyFillsEveryField_data();
    void replyFillsEveryField();
    void readThenReply();
    void dropped_data();
    void dropped();
    void writeAfterReplySendsFixedMaskAndRouter();
};

void TestConfigReplies::replyFillsEveryField_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("50 bytes") << 50;
    QTest::newRow("60 bytes") << 60;
    QTest::newRow("receive buffer full") << 2048;
}

// Unasked replies count too, each one filling the fields again.
void TestConfigReplies::replyFillsEveryField()
{
    QFETCH(int, length);
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    BoxRecorder boxes;
    const QStringList start = window.State();
    window.Click("ButtonConnect");
    const QByteArray reply = DefaultReply + QByteArray(length - DefaultReply.size(), '\x5A');
    for (int round = 1; round <= 2; ++round) {
        window.Click("ButtonClear");
        QVERIFY(gateway.Reply(reply));
        QTRY_COMPARE(window.datagramsSeen, round);
        QCOMPARE(window.State(), StateAfterReply(start, length));
    }
    QVERIFY(gateway.Arrivals().isEmpty());
    QVERIFY(boxes.boxes.isEmpty());
}

void TestConfigReplies::readThenReply()
{
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    window.Click("ButtonRead");
    QCOMPARE(window.Panel(0), QStringLiteral("Data sent"));
    QTRY_COMPARE(gateway.Arrivals().size(), 1);
    QVERIFY(gateway.Reply(Hex("C0A8003712C0C0A80065FFFFFF00C0A800010FA0"
                              "80000001FFFFFFFF00001400"
                              "00000000FFFFFFFF00001400"
                              "0A0B0C0D0E0F")));
    QTRY_COMPARE(window.Panel(0), QStringLiteral("FromIP:127.0.0.1:Port:3000:Bytes:50"));
    QCOMPARE(window.Panel(1), QStringLiteral("MAC Address:0A-0B-0C-0D-0E-0F"));
    QCOMPARE(window.Edit("EditAccCodeCan0")->text(), QStringLiteral("80000001"));
    QVERIFY(boxes.boxes.isEmpty());
}

// A datagram that is no reply of the gateway changes nothing.
void TestConfigReplies::dropped_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("from port 3001") << "3001";
    QTest::newRow("from a CAN port") << "can";
    QTest::newRow("from another address") << "127.0.0.2";
    QTest::newRow("shorter than a reply") << "short";
    QTest::newRow("before connect") << "before connect";
    QTest::newRow("after disconnect") << "after disconnect";
}

void TestConfigReplies::dropped()
{
    QFETCH(QString, source);
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    BoxRecorder boxes;
    if (source != "before connect")
        window.Click("ButtonConnect");
    if (source == "after disconnect")
        window.Click("ButtonConnect");
    window.Click("ButtonClear");
    const QStringList before = window.State();
    const quint16 hostPort = window.form.Endpoint().BoundPort();

    if (source == "3001") {
        QVERIFY(testsupport::SendDatagram(DefaultReply, hostPort, 3001));
    } else if (source == "can") {
        QVERIFY(testsupport::SendDatagram(DefaultReply, hostPort, testsupport::FreeUdpPort()));
    } else if (source == "127.0.0.2") {
        FakeConfigGateway other(QHostAddress(QStringLiteral("127.0.0.2")));
        QVERIFY(other.IsBound());
        QVERIFY(other.Reply(DefaultReply, hostPort));
    } else if (source == "short") {
        QVERIFY(gateway.Reply(DefaultReply.left(49), hostPort));
    } else {
        QVERIFY(gateway.Reply(DefaultReply, hostPort));
    }
    QTRY_COMPARE(window.datagramsSeen, 1);
    QCOMPARE(window.State(), before);
    QVERIFY(boxes.boxes.isEmpty());
}

// The mask and router bytes of a reply are not kept, and a filter mode the
// list does not hold comes back as FF.
void TestConfigReplies::writeAfterReplySendsFixedMaskAndRouter()
{
    FakeConfigGateway gateway;
    QVERIFY(gateway.IsBound());
    Configurator window;
    BoxRecorder boxes;
    window.Click("ButtonConnect");
    QVERIFY(gateway.Reply(Hex("C0A8003712C00A0B0C0D0102030405060708ABCD"
                              "00000000FFFFFFFF02001400"
                              "00000000FFFFFFFF01001405"
                              "021A2B3C4D5E")));
    QTRY_COMPARE(window.datagramsSeen, 1);
    QCOMPARE(window.Combo("ComboBoxFilterCan0")->currentIndex(), -1);
    QCOMPARE(window.Combo("ComboBoxFilterCan1")->currentText(), QStringLiteral("Dual"));
    QVERIFY(window.Check("CheckBoxModeCan1")->isChecked());
    window.Click("ButtonWrite");
    QTRY_COMPARE(gateway.Arrivals().size(), 1);
    QCOMPARE(gateway.Arrivals()[0].data.toHex(' ').toUpper(),
             Hex("AABBC0A8003712C00A0B0C0DFFFFFF000A0B0C01ABCD"
                 "00000000FFFFFFFFFF001400"
                 "00000000FFFFFFFF01001401")
                 .toHex(' ')
                 .toUpper());
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestConfigReplies)
#include "tst_configreplies.moc"
