// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "Boxes.h"
#include "SendFaults.h"
#include "TesterWindow.h"
#include "UdpPeer.h"

#include <QMessageBox>
#include <optional>

using testsupport::PanelText;
using testsupport::TesterWindow;

using testsupport::BoxRecorder;

namespace {

bool BoxIsOpen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget *window) {
        return qobject_cast<QMessageBox *>(window) && window->isVisible();
    });
}

} // namespace

class TestTransmission : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::SetApplicationTitle(QStringLiteral("FERRIX-I/II Tester")); }
    void init();
    void defaultSend();
    void composedFrames_data();
    void composedFrames();
    void negativeIntervalIsRefused();
    void notConnected();
    void totalThreeThenIdle();
    void stopDuringAWait();
    void totalZeroSendsOneEmptyDatagram();
    void intervalZeroSendsTheTotal_data();
    void intervalZeroSendsTheTotal();
    void twoRunsOnCan1Sum();
    void disconnectDuringARun();
    void sendFailure_data();
    void sendFailure();
    void clearDuringARun();
    void windowClosedWithTheBoxOpen();

private:
    // Sends data as the gateway's channel port does.
    bool FromGateway(int channel, const QByteArray &data) { return gateway->Send(data, tester->hostPort, channel); }
    void Connect();
    bool SendMarker(const QString &interval);

    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<testsupport::UdpPeer> gateway;
    std::unique_ptr<TesterWindow> tester;
};

void TestTransmission::init()
{
    boxes.reset();
    boxes = std::make_unique<BoxRecorder>();
    gateway = std::make_unique<testsupport::UdpPeer>(2);
    tester = std::make_unique<TesterWindow>(gateway->Port());
}

void TestTransmission::Connect()
{
    tester->Click("ButtonConnect");
    QVERIFY(tester->form.Connected());
}

// Sends one frame of identifier 5A5 after a wait of interval milliseconds
// and waits until it has arrived. Whatever a run that waits less would
// still send arrives before it: sender and gateway are the same sockets.
bool TestTransmission::SendMarker(const QString &interval)
{
    tester->Edit("EditFrameID")->setText("5A5");
    tester->Edit("EditSendTotalFrame")->setText("1");
    tester->Edit("EditInterval")->setText(interval);
    tester->Click("ButtonSend");
    return QTest::qWaitFor([this] {
        return !gateway->Arrivals().isEmpty()
            && gateway->Arrivals().last().data.mid(1, 4) == QByteArray::fromHex("000005A5");
    });
}

void TestTransmission::defaultSend()
{
    Connect();
    tester->Click("ButtonSend");
    QCOMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("停止发送"));
    QVERIFY(!tester->Edit("EditSendTotalFrame")->isEnabled());
    QVERIFY(!tester->Edit("EditInterval")->isEnabled());
    QTRY_COMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QCOMPARE(gateway->Received(0),
             QList<QByteArray>{QByteArray::fromHex("08FFFFFFFF0102030405060708")});
    QCOMPARE(gateway->Arrivals()[0].sourcePort, tester->hostPort);
    QVERIFY(gateway->Received(1).isEmpty());
    QCOMPARE(tester->Panel(0), PanelText(0, 1));
    QCOMPARE(tester->RowCount(0), 1);
    QCOMPARE(tester->Row(0, 0), QStringList({"1", "发送", "0x000007FF ", "标准帧 ", "数据帧 ", "8",
                                             "01 02 03 04 05 06 07 08 "}));
    QVERIFY(tester->Edit("EditSendTotalFrame")->isEnabled());
    QVERIFY(tester->Edit("EditInterval")->isEnabled());
    QVERIFY(!tester->form.Sending());
    QVERIFY(boxes->boxes.isEmpty());
}

void TestTransmission::composedFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("head"); // the significant bytes of the datagram
    QTest::newRow("extended data 3") << 1 << 0 << "12345678" << "01 02 03"
                                     << QByteArray::fromHex("831234567801 0203");
    QTest::newRow("cells '1 ' and ' 3'") << 0 << 0 << "7FF" << "1 2 3"
                                         << QByteArray::fromHex("02000007FF0103");
    QTest::newRow("no separators") << 0 << 0 << "1" << "010203"
                                   << QByteArray::fromHex("02000000010120");
    QTest::newRow("empty data") << 0 << 0 << "1" << "" << QByteArray::fromHex("0000000001");
    QTest::newRow("nine bytes read as eight") << 0 << 0 << "1" << "01 02 03 04 05 06 07 08 09"
                                              << QByteArray::fromHex("08000000010102030405060708");
    QTest::newRow("remote keeps its data") << 1 << 1 << "0" << "AA"
                                           << QByteArray::fromHex("C100000000AA");
}

void TestTransmission::composedFrames()
{
    QFETCH(int, type);
    QFETCH(int, format);
    QFETCH(QString, id);
    QFETCH(QString, data);
    QFETCH(QByteArray, head);
    Connect();
    tester->Combo("ComboBoxFrameType")->setCurrentIndex(type);
    tester->Combo("ComboBoxFrameFormat")->setCurrentIndex(format);
    tester->Edit("EditFrameID")->setText(id);
    tester->Edit("EditData")->setText(data);
    tester->Edit("EditInterval")->setText("0");
    tester->Click("ButtonSend");
    QTRY_COMPARE(gateway->Received(0).size(), 1);
    const QByteArray sent = gateway->Received(0)[0];
    QCOMPARE(sent.size(), 13);
    QCOMPARE(sent.left(int(head.size())), head);
}

void TestTransmission::negativeIntervalIsRefused()
{
    Connect();
    tester->Edit("EditInterval")->setText("-1");
    tester->Click("ButtonSend");
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes[0].title, QStringLiteral("FERRIX-I/II Tester"));
    QCOMPARE(boxes->boxes[0].text, QStringLiteral("帧与帧的间隔不能为负数"));
    QVERIFY(!tester->form.Sending());
    QVERIFY(tester->Edit("EditInterval")->isEnabled());
}

void TestTransmission::notConnected()
{
    boxes.reset();
    testsupport::BoxAnswerer answerer;
    tester->Click("ButtonSend");
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("FERRIX-I/II Tester"));
    QCOMPARE(answerer.seen[0].text, QStringLiteral("请先打开端口"));
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::NoIcon));
    QCOMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QVERIFY(!tester->form.Sending());
}

void TestTransmission::totalThreeThenIdle()
{
    Connect();
    tester->Edit("EditSendTotalFrame")->setText("3");
    tester->Edit("EditInterval")->setText("100");
    tester->Click("ButtonSend");
    QTRY_COMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QCOMPARE(gateway->Received(0).size(), 3);
    QCOMPARE(tester->Panel(0), PanelText(0, 3));
    QCOMPARE(tester->RowCount(0), 3);
    QCOMPARE(tester->Row(0, 2)[0], QStringLiteral("3"));
}

void TestTransmission::stopDuringAWait()
{
    Connect();
    tester->Edit("EditInterval")->setText("300");
    tester->Click("ButtonSend");
    QVERIFY(tester->form.Sending());
    tester->Click("ButtonSend");
    QVERIFY(!tester->form.Sending());
    QCOMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QVERIFY(tester->Edit("EditSendTotalFrame")->isEnabled());
    QVERIFY(tester->Edit("EditInterval")->isEnabled());
    QCOMPARE(tester->RowCount(0), 0);
    QCOMPARE(tester->Panel(0), PanelText(0, 0));
    // The marker's run waits longer than the stopped one did.
    QVERIFY(SendMarker("600"));
    QCOMPARE(gateway->Arrivals().size(), 1);
    QTRY_COMPARE(tester->Panel(0), PanelText(0, 1));
    QCOMPARE(tester->RowCount(0), 1);
    QVERIFY(boxes->boxes.isEmpty());
}

void TestTransmission::totalZeroSendsOneEmptyDatagram()
{
    Connect();
    tester->Edit("EditSendTotalFrame")->setText("0");
    tester->Click("ButtonSend");
    QTRY_COMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QTRY_COMPARE(gateway->Arrivals().size(), 1);
    QCOMPARE(gateway->Arrivals()[0].data, QByteArray());
    QCOMPARE(tester->RowCount(0), 0);
    QCOMPARE(tester->Panel(0), PanelText(0, 0));
    QVERIFY(!tester->form.Sending());
}

void TestTransmission::intervalZeroSendsTheTotal_data()
{
    // Around the batches in which a run without pause goes out.
    QTest::addColumn<int>("total");
    for (const int total : {1, 63, 64, 65, 130})
        QTest::addRow("%d", total) << total;
}

void TestTransmission::intervalZeroSendsTheTotal()
{
    QFETCH(int, total);
    Connect();
    tester->Edit("EditSendTotalFrame")->setText(QString::number(total));
    tester->Edit("EditInterval")->setText("0");
    tester->Click("ButtonSend");
    QTRY_COMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QCOMPARE(tester->Panel(0), PanelText(0, quint32(total)));
    QCOMPARE(tester->RowCount(0), total);
    QCOMPARE(tester->Row(0, total - 1)[0], QString::number(total));
    // A frame of another identifier behind the run shows that nothing more went out.
    tester->Edit("EditFrameID")->setText("123");
    tester->Edit("EditSendTotalFrame")->setText("1");
    tester->Click("ButtonSend");
    const QByteArray marker = QByteArray::fromHex("08000001230102030405060708");
    QTRY_VERIFY(gateway->Received(0).contains(marker));
    const QList<QByteArray> received = gateway->Received(0);
    QCOMPARE(received.size(), total + 1);
    QCOMPARE(received.count(QByteArray::fromHex("08FFFFFFFF0102030405060708")), total);
    QCOMPARE(received.last(), marker);
}

void TestTransmission::twoRunsOnCan1Sum()
{
    Connect();
    tester->Combo("ComboBoxCanChannel")->setCurrentIndex(1);
    tester->Edit("EditSendTotalFrame")->setText("2");
    tester->Edit("EditInterval")->setText("1");
    for (int runs = 1; runs <= 2; ++runs) {
        tester->Click("ButtonSend");
        QTRY_COMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
        QTRY_COMPARE(gateway->Received(1).size(), 2 * runs);
        QCOMPARE(tester->Panel(2), PanelText(2, quint32(2 * runs)));
    }
    QCOMPARE(tester->RowCount(1), 4);
    QVERIFY(gateway->Received(0).isEmpty());
    QCOMPARE(tester->Panel(0), PanelText(0, 0));
}

void TestTransmission::disconnectDuringARun()
{
    Connect();
    tester->Edit("EditSendTotalFrame")->setText("1000");
    tester->Edit("EditInterval")->setText("20");
    tester->Click("ButtonSend");
    QTRY_VERIFY(gateway->Arrivals().size() >= 2);
    tester->Click("ButtonConnect");
    QVERIFY(!tester->form.Sending());
    QCOMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QVERIFY(tester->Edit("EditSendTotalFrame")->isEnabled());
    QVERIFY(tester->Edit("EditInterval")->isEnabled());
    // What the run sent before the disconnect has all arrived once the
    // gateway has settled; on a new connection, the marker's run waits
    // longer than the ended one did, so nothing more may come before it.
    QVERIFY(gateway->Settle());
    const qsizetype arrived = gateway->Arrivals().size();
    Connect();
    QVERIFY(SendMarker("100"));
    QCOMPARE(gateway->Arrivals().size(), arrived + 1);
    QVERIFY(boxes->boxes.isEmpty());
}

void TestTransmission::sendFailure_data()
{
    // A send to port 0 fails at once on loopback: device port 0 for CAN0, or
    // 65535 for CAN1, whose port wraps to 0. Otherwise the system is made to
    // refuse a frame after others went out, within a batch of a run without
    // pause or between the sends of a paced one.
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("devicePort"); // empty: the gateway's
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("refusedAfter"); // frames the system takes; -1: as it will
    QTest::addColumn<QString>("message");
    const QString can0 = QStringLiteral("通道CAN0发送失败!");
    const QString can1 = QStringLiteral("通道CAN1发送失败!");
    QTest::newRow("CAN0") << 0 << "0" << "1" << -1 << can0;
    QTest::newRow("CAN1") << 1 << "65535" << "1" << -1 << can1;
    QTest::newRow("CAN0 within a batch") << 0 << "" << "0" << 70 << can0;
    QTest::newRow("CAN1 after a whole batch") << 1 << "" << "0" << 64 << can1;
    QTest::newRow("CAN0 paced") << 0 << "" << "1" << 3 << can0;
}

void TestTransmission::sendFailure()
{
    QFETCH(int, channel);
    QFETCH(QString, devicePort);
    QFETCH(QString, interval);
    QFETCH(int, refusedAfter);
    QFETCH(QString, message);
    boxes.reset();
    if (!devicePort.isEmpty())
        tester->Edit("EditDevUdpPort")->setText(devicePort);
    std::optional<testsupport::SendFaults> faults;
    if (refusedAfter >= 0)
        faults.emplace(testsupport::SendFaults::Unlimited, std::size_t(refusedAfter));
    const int sent = std::max(refusedAfter, 0);
    Connect();
    tester->Combo("ComboBoxCanChannel")->setCurrentIndex(channel);
    tester->Edit("EditSendTotalFrame")->setText("100");
    tester->Edit("EditInterval")->setText(interval);
    tester->Click("ButtonSend");
    // The box leaves the window usable, and the run ends once it is closed.
    QTRY_VERIFY(BoxIsOpen());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("停止发送"));
    testsupport::BoxAnswerer answerer;
    QTRY_COMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QStringLiteral("Waring"));
    QCOMPARE(answerer.seen[0].text, message);
    QCOMPARE(answerer.seen[0].icon, int(QMessageBox::Warning));
    QVERIFY(!answerer.seen[0].modal);
    QVERIFY(!tester->form.Sending());
    QVERIFY(tester->Edit("EditSendTotalFrame")->isEnabled());
    QVERIFY(tester->Edit("EditInterval")->isEnabled());
    // What went out before the refusal is counted and listed, and only that.
    QCOMPARE(tester->Panel(channel * 2), PanelText(channel * 2, quint32(sent)));
    QCOMPARE(tester->RowCount(channel), sent);
    QTRY_COMPARE(gateway->Received(channel).size(), sent);
    QVERIFY(tester->form.Connected());
}

// Cleared between two frames of a run, held there until the clear is done:
// what was shown goes, what is sent after it counts.
void TestTransmission::clearDuringARun()
{
    Connect();
    testsupport::SendHold hold(2);
    tester->Edit("EditSendTotalFrame")->setText("5");
    tester->Edit("EditInterval")->setText("150");
    tester->Click("ButtonSend");
    QTRY_COMPARE(tester->Panel(0), PanelText(0, 2));
    tester->Click("ButtonClear");
    QCOMPARE(tester->Panel(0), PanelText(0, 0));
    QCOMPARE(tester->RowCount(0), 0);
    hold.Release();
    QTRY_COMPARE(tester->Button("ButtonSend")->text(), QStringLiteral("发送"));
    QCOMPARE(gateway->Received(0).size(), 5);
    QCOMPARE(tester->Panel(0), PanelText(0, 3));
    QCOMPARE(tester->RowCount(0), 3);
}

// The failure box outlives the window: closing it afterwards must not end a
// run of a window that is gone (AddressSanitizer sees the stale access).
void TestTransmission::windowClosedWithTheBoxOpen()
{
    boxes.reset();
    tester->Edit("EditDevUdpPort")->setText("0");
    Connect();
    tester->Edit("EditSendTotalFrame")->setText("5");
    tester->Edit("EditInterval")->setText("1");
    tester->Click("ButtonSend");
    QTRY_VERIFY(BoxIsOpen());
    tester.reset();
    testsupport::BoxAnswerer answerer;
    QTRY_COMPARE(answerer.seen.size(), 1);
    QTRY_VERIFY(!BoxIsOpen());
}

QTEST_MAIN(TestTransmission)
#include "tst_transmission.moc"
