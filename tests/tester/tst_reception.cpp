// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "TesterWindow.h"
#include "UdpPeer.h"

#include <QScrollBar>

using testsupport::PanelText;
using testsupport::TesterWindow;

namespace {

QByteArray Record(const char *hex) { return QByteArray::fromHex(hex); }

// n standard data frames of length 1 whose identifiers count up from first.
QByteArray Numbered(int n, int first)
{
    QByteArray bytes;
    for (int i = first; i < first + n; ++i)
        bytes += QByteArray::fromHex("01000000") + char(i & 0xFF) + QByteArray(8, '\0');
    for (int i = 0; i < n; ++i)
        bytes[13 * i + 3] = char(((first + i) >> 8) & 0x07);
    return bytes;
}

} // namespace

// What the window lists and counts of what arrives. (What it drops, every
// size from every sender: tst_badinput.)
class TestReception : public QObject {
    Q_OBJECT
private slots:
    void init();
    void listsAndCountsBothChannels();
    void displayBoxClearStillCounts();
    void batchOverAFullTable();
    void theFrameAfterTheThousandth();
    void clearEmptiesTablesAndCounts();
    void devicePortFieldClassifies();
    void noSelectionOrScrollChange();

private:
    // Sends data as the gateway's channel port does.
    bool FromGateway(int channel, const QByteArray &data) { return gateway->Send(data, tester->hostPort, channel); }
    std::unique_ptr<testsupport::UdpPeer> gateway;
    std::unique_ptr<TesterWindow> tester;
    std::unique_ptr<testsupport::BoxRecorder> boxes;
};

void TestReception::init()
{
    boxes.reset();
    boxes = std::make_unique<testsupport::BoxRecorder>();
    gateway = std::make_unique<testsupport::UdpPeer>(2);
    tester = std::make_unique<TesterWindow>(gateway->Port());
    tester->Click("ButtonConnect");
    QVERIFY(tester->form.Connected());
}

void TestReception::listsAndCountsBothChannels()
{
    const QByteArray standard = Record("03000001230A0B0C0000000000");
    const QByteArray extendedRemote = Record("C3123456780000000000000000");
    QVERIFY(FromGateway(0, standard + extendedRemote));
    QTRY_COMPARE(tester->Panel(1), PanelText(1, 2));
    QCOMPARE(tester->RowCount(0), 2);
    QCOMPARE(tester->Row(0, 0),
             QStringList({"1", "接受", "0x00000123 ", "标准帧 ", "数据帧 ", "3", "0A 0B 0C "}));
    QCOMPARE(tester->Row(0, 1),
             QStringList({"2", "接受", "0x12345678 ", "扩展帧 ", "远程帧 ", "", ""}));

    QVERIFY(FromGateway(1, Record("0012345678AABBCC0000000000")));
    QTRY_COMPARE(tester->Panel(3), PanelText(3, 1));
    QCOMPARE(tester->Row(1, 0)[2], QStringLiteral("0x00000678 "));
    QCOMPARE(tester->Panel(0), PanelText(0, 0));
    QCOMPARE(tester->Panel(1), PanelText(1, 2));
    QCOMPARE(tester->Panel(2), PanelText(2, 0));
    QCOMPARE(tester->RowCount(0), 2);
}

void TestReception::displayBoxClearStillCounts()
{
    QTest::mouseClick(tester->Check("CheckBoxCan1DataDisplay"), Qt::LeftButton,
                      Qt::NoModifier, QPoint(5, 8));
    QVERIFY(!tester->Check("CheckBoxCan1DataDisplay")->isChecked());
    QVERIFY(FromGateway(1, Numbered(3, 0)));
    QVERIFY(FromGateway(0, Numbered(1, 0)));
    QTRY_COMPARE(tester->Panel(1), PanelText(1, 1));
    QTRY_COMPARE(tester->Panel(3), PanelText(3, 3));
    QCOMPARE(tester->RowCount(1), 0);
    QCOMPARE(tester->RowCount(0), 1);
}

void TestReception::batchOverAFullTable()
{
    QVERIFY(FromGateway(0, Numbered(500, 0)));
    QTRY_COMPARE(tester->RowCount(0), 500);
    QVERIFY(FromGateway(0, Numbered(1000, 1000)));
    QTRY_COMPARE(tester->Panel(1), PanelText(1, 1500));
    QCOMPARE(tester->RowCount(0), 500);
    // Rows 1 to 500 hold the batch's last 500 records: ids 1500 to 1999.
    QCOMPARE(tester->Row(0, 0)[0], QStringLiteral("1"));
    QCOMPARE(tester->Row(0, 0)[2], QStringLiteral("0x000005DC "));
    QCOMPARE(tester->Row(0, 499)[0], QStringLiteral("500"));
    QCOMPARE(tester->Row(0, 499)[2], QStringLiteral("0x000007CF "));
}

void TestReception::theFrameAfterTheThousandth()
{
    QVERIFY(FromGateway(0, Numbered(1000, 0)));
    QTRY_COMPARE(tester->RowCount(0), 1000);
    QCOMPARE(tester->Row(0, 999)[0], QStringLiteral("1000"));
    QVERIFY(FromGateway(0, Numbered(1, 0x7AB)));
    QTRY_COMPARE(tester->Panel(1), PanelText(1, 1001));
    QCOMPARE(tester->RowCount(0), 1);
    QCOMPARE(tester->Row(0, 0)[0], QStringLiteral("1"));
    QCOMPARE(tester->Row(0, 0)[2], QStringLiteral("0x000007AB "));
}

void TestReception::clearEmptiesTablesAndCounts()
{
    QVERIFY(FromGateway(0, Numbered(2, 0)));
    QVERIFY(FromGateway(1, Numbered(3, 0)));
    QTRY_COMPARE(tester->Panel(3), PanelText(3, 3));
    QTRY_COMPARE(tester->Panel(1), PanelText(1, 2));
    tester->Click("ButtonClear");
    QCOMPARE(tester->RowCount(0), 0);
    QCOMPARE(tester->RowCount(1), 0);
    for (int panel = 0; panel < 4; ++panel)
        QCOMPARE(tester->Panel(panel), PanelText(panel, 0));
    QVERIFY(FromGateway(1, Numbered(1, 0)));
    QTRY_COMPARE(tester->Panel(3), PanelText(3, 1));
    QCOMPARE(tester->Row(1, 0)[0], QStringLiteral("1"));
}

void TestReception::devicePortFieldClassifies()
{
    const quint16 port = gateway->Port();
    // Retyped to P + 1: the gateway's CAN1 port now classifies as CAN0.
    tester->Edit("EditDevUdpPort")->setText(QString::number(port + 1));
    QVERIFY(FromGateway(1, Numbered(1, 0)));
    QTRY_COMPARE(tester->Panel(1), PanelText(1, 1));
    QCOMPARE(tester->Panel(3), PanelText(3, 0));
    // Holding no number while being retyped: the port of the connect goes on.
    tester->Edit("EditDevUdpPort")->setText("");
    QVERIFY(FromGateway(1, Numbered(2, 0)));
    QTRY_COMPARE(tester->Panel(3), PanelText(3, 2));
    QVERIFY(boxes->boxes.isEmpty());
}

void TestReception::noSelectionOrScrollChange()
{
    tester->form.show();
    QVERIFY(FromGateway(0, Numbered(100, 0)));
    QTRY_COMPARE(tester->RowCount(0), 100);
    QTableView *view = tester->Table(0);
    view->scrollTo(view->model()->index(40, 0), QAbstractItemView::PositionAtTop);
    const int scrolled = view->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    view->selectRow(45);
    QVERIFY(FromGateway(0, Numbered(100, 100)));
    QTRY_COMPARE(tester->RowCount(0), 200);
    QCOMPARE(view->verticalScrollBar()->value(), scrolled);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view->selectionModel()->selectedRows()[0].row(), 45);
}

QTEST_MAIN(TestReception)
#include "tst_reception.moc"
