// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "BadNumbers.h"
#include "Boxes.h"
#include "Resources.h"
#include "TesterWindow.h"
#include "UdpPeer.h"

using testsupport::BadNumber;
using testsupport::ConversionMessage;
using testsupport::PanelText;
using testsupport::TesterWindow;

namespace {

// Every text the window shows: fields, button captions, status panels.
QStringList WindowTexts(TesterWindow &tester)
{
    QStringList texts;
    for (QLineEdit *edit : tester.form.findChildren<QLineEdit *>())
        texts << edit->objectName() + '=' + edit->text() + (edit->isEnabled() ? "" : " (off)");
    for (QPushButton *button : tester.form.findChildren<QPushButton *>())
        texts << button->objectName() + '=' + button->text();
    for (int panel = 0; panel < 4; ++panel)
        texts << tester.Panel(panel);
    texts << QString::number(tester.RowCount(0)) << QString::number(tester.RowCount(1));
    return texts;
}

// n standard data frames of one byte, the byte counting from 0.
QByteArray Records(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += QByteArray::fromHex("0100000123") + char(i) + QByteArray(7, '\0');
    return bytes;
}

} // namespace

// Each number field against each class of text the conversion refuses, and
// each size of datagram from each kind of sender (the device's two ports, the
// ports beside them, another address): the exact message, nothing sent,
// nothing counted, nothing changed.
class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::SetApplicationTitle(QStringLiteral("FERRIX-I/II Tester")); }
    void portFieldRefusesConnect_data();
    void portFieldRefusesConnect();
    void runFieldRefusesSend_data();
    void runFieldRefusesSend();
    void datagramSizesAndSenders_data();
    void datagramSizesAndSenders();
};

void TestBadInput::portFieldRefusesConnect_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    for (const char *field : {"EditHostUdpPort", "EditDevUdpPort"})
        for (const BadNumber &bad : testsupport::BadDecimalTexts())
            QTest::addRow("%s, %s", field, bad.kind) << field << bad.text;
}

void TestBadInput::portFieldRefusesConnect()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    testsupport::UdpPeer gateway(2);
    TesterWindow tester(gateway.Port());
    tester.Edit(qPrintable(field))->setText(text);
    const QStringList before = WindowTexts(tester);
    const int sockets = testsupport::OpenSocketCount();
    testsupport::BoxRecorder boxes;
    tester.Click("ButtonConnect");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("FERRIX-I/II Tester"));
    QCOMPARE(boxes.boxes[0].text, ConversionMessage(text));
    QCOMPARE(boxes.boxes[0].icon, platform::BoxIcon::Error);
    QVERIFY(!tester.form.Connected());
    QCOMPARE(WindowTexts(tester), before);
    QCOMPARE(testsupport::OpenSocketCount(), sockets);
    // The host port was let go: a good port field connects on it at once.
    tester.Edit(qPrintable(field))->setText(field == "EditHostUdpPort"
                                                ? QString::number(tester.hostPort)
                                                : QString::number(gateway.Port()));
    tester.Click("ButtonConnect");
    QVERIFY(tester.form.Connected());
}

void TestBadInput::runFieldRefusesSend_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // what the message quotes
    QTest::addColumn<QString>("good");  // a text the field takes
    const char *const runFields[][2] = {{"EditSendTotalFrame", "1"}, {"EditInterval", "0"}};
    for (const auto &[field, good] : runFields)
        for (const BadNumber &bad : testsupport::BadDecimalTexts())
            QTest::addRow("%s, %s", field, bad.kind) << field << bad.text << bad.text << good;
    for (const BadNumber &bad : testsupport::BadHexTexts())
        QTest::addRow("EditFrameID, %s", bad.kind)
            << "EditFrameID" << bad.text << "0x" + bad.text << "123";
    // The data field is read in cells of two characters, trimmed, and an
    // empty cell ends it: an empty text, a trailing blank and long runs of
    // digits are all good data. What a cell cannot hold is refused.
    const struct {
        const char *kind;
        QString text;
        QString named;
    } cells[] = {{"sign only", "-", "0x-"},
                 {"prefix only", "x", "0xx"},
                 {"sign before prefix", "-x", "0x-x"},
                 {"prefix typed", "0x", "0x0x"},
                 {"letter after a digit", "01 0G", "0x0G"},
                 {"Chinese character", "01 七", "0x七"}};
    for (const auto &cell : cells)
        QTest::addRow("EditData, %s", cell.kind) << "EditData" << cell.text << cell.named << "01";
}

void TestBadInput::runFieldRefusesSend()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);
    QFETCH(QString, good);
    testsupport::UdpPeer gateway(2);
    TesterWindow tester(gateway.Port());
    tester.Edit("EditSendTotalFrame")->setText("1");
    tester.Edit("EditInterval")->setText("0");
    tester.Click("ButtonConnect");
    QVERIFY(tester.form.Connected());
    tester.Edit(qPrintable(field))->setText(text);
    const QStringList before = WindowTexts(tester);
    testsupport::BoxRecorder boxes;
    tester.Click("ButtonSend");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QStringLiteral("FERRIX-I/II Tester"));
    QCOMPARE(boxes.boxes[0].text, ConversionMessage(named));
    QCOMPARE(boxes.boxes[0].icon, platform::BoxIcon::Error);
    QVERIFY(!tester.form.Sending());
    QCOMPARE(WindowTexts(tester), before);

    // The next good send is the first datagram the gateway sees.
    tester.Edit(qPrintable(field))->setText(good);
    tester.Click("ButtonSend");
    QTRY_COMPARE(gateway.Arrivals().size(), 1);
    QCOMPARE(gateway.Arrivals()[0].data.size(), 13);
    QTRY_COMPARE(tester.Panel(0), PanelText(0, 1));
    QCOMPARE(boxes.boxes.size(), 1);
}

void TestBadInput::datagramSizesAndSenders_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("counted"); // records, on the sender's channel
    const struct {
        const char *name;
        QByteArray data;
        bool whole;
    } sizes[] = {
        {"0 bytes", {}, false},
        {"1 byte", Records(1).left(1), false},
        {"12 bytes", Records(1).left(12), false},
        {"13 bytes", Records(1), true},
        {"14 bytes", Records(2).left(14), false},
        {"26 bytes", Records(2), true},
        {"13000 bytes (the buffer)", Records(1000), true},
        {"13001 bytes", Records(1001).left(13001), false},
        {"13013 bytes", Records(1001), false},
    };
    for (const auto &size : sizes)
        for (const char *sender : {"CAN0 port", "CAN1 port", "port P - 1", "port P + 2", "other address"}) {
            const bool device = QByteArray(sender).startsWith("CAN");
            QTest::addRow("%s from %s", size.name, sender)
                << size.data << sender << (size.whole && device ? int(size.data.size() / 13) : 0);
        }
}

void TestBadInput::datagramSizesAndSenders()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, sender);
    QFETCH(int, counted);
    // The gateway's ports P and P + 1, and the ports on either side of them.
    testsupport::UdpPeer ports(4);
    const int can0 = 1;
    TesterWindow tester(ports.Port(can0));
    testsupport::BoxRecorder boxes;
    tester.Click("ButtonConnect");
    QVERIFY(tester.form.Connected());
    const QStringList senders = {"port P - 1", "CAN0 port", "CAN1 port", "port P + 2"};
    if (senders.contains(sender)) {
        QVERIFY(ports.Send(data, tester.hostPort, int(senders.indexOf(sender))));
    } else {
        testsupport::UdpPeer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")), ports.Port(can0));
        QVERIFY(elsewhere.Send(data, tester.hostPort));
    }
    // A good record from CAN0 after it: once that is counted, so is
    // everything before it.
    QVERIFY(ports.Send(Records(1), tester.hostPort, can0));
    const int channel = sender == "CAN1 port" ? 1 : 0;
    const int onCan0 = (channel == 0 ? counted : 0) + 1;
    const int onCan1 = channel == 1 ? counted : 0;
    QTRY_COMPARE(tester.Panel(1), PanelText(1, quint32(onCan0)));
    QCOMPARE(tester.Panel(3), PanelText(3, quint32(onCan1)));
    QCOMPARE(tester.RowCount(0), (onCan0 - 1) % 1000 + 1);
    QCOMPARE(tester.RowCount(1), onCan1);
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
