// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"
#include "TesterWindow.h"
#include "UdpPeer.h"

using testsupport::PanelText;
using testsupport::TesterWindow;

// Clear empties the tables and counts of everything that happened before
// it, including what the sender and the receiver have handed over but the
// window has not shown yet.
class TestClear : public QObject {
    Q_OBJECT
private slots:
    void takesAlongWhatCameBefore();
};

void TestClear::takesAlongWhatCameBefore()
{
    testsupport::BoxRecorder boxes;
    testsupport::UdpPeer gateway(2);
    TesterWindow tester(gateway.Port());
    tester.Edit("EditSendTotalFrame")->setText("-1");
    tester.Edit("EditInterval")->setText("0");
    tester.Click("ButtonConnect");
    tester.Click("ButtonSend");
    QTRY_VERIFY(tester.Panel(0) != PanelText(0, 0));
    // Stopping waits for the sender, whose last sends are then queued; the
    // clear comes before the window gets to them.
    tester.Click("ButtonSend");
    QVERIFY(!tester.form.Sending());
    tester.Click("ButtonClear");
    QCOMPARE(tester.Panel(0), PanelText(0, 0));

    // One more frame: the count reaches 1, not 1 and the old run's rest.
    tester.Edit("EditSendTotalFrame")->setText("1");
    tester.Click("ButtonSend");
    QTRY_COMPARE(tester.Panel(0), PanelText(0, 1));
    QCOMPARE(tester.RowCount(0), 1);
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestClear)
#include "tst_clear.moc"
