// SPDX-License-Identifier: GPL-3.0-or-later
#include "CanFrame.h"
#include "MainForm.h"
#include "StatusBar.h"
#include "TesterWindow.h"
#include "TextFit.h"
#include "TrafficTable.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

using testsupport::TextFit;

// Every text of the tester's window fits the box that its control gives it,
// in the window's own font: what the window shows at start, what its buttons
// read while connected and while sending, nine-digit counters and table rows
// of the widest kinds. (A ten-digit count, from a billion frames on, overruns
// the last panel, the narrowest, by a pixel.)
class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fits_data();
    void fits();

private:
    std::unique_ptr<tester::TMainForm> form;
};

void TestTextFit::initTestCase()
{
    form = std::make_unique<tester::TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // A received extended data frame of eight bytes and a sent standard
    // remote frame in each table.
    const std::uint8_t data[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    protocol::TCanFrame extended{};
    protocol::EncodeFrame(extended, 1, 0, 0x1FFFFFFF, data, 8);
    protocol::TCanFrame remote{};
    protocol::EncodeFrame(remote, 0, 1, 0x7FF, data, 0);
    const tester::TrafficRun runs[] = {
        {extended.data(), 1, 0, tester::Direction::Received},
        {remote.data(), 1, 0, tester::Direction::Sent},
    };
    for (const char *table : {"ListViewCan0", "ListViewCan1"}) {
        auto *model =
            qobject_cast<tester::TrafficModel *>(form->findChild<QTableView *>(table)->model());
        model->Append(runs, 2);
    }
}

void TestTextFit::fits_data()
{
    QTest::addColumn<TextFit>("fit");
    QList<TextFit> fits = testsupport::ShownTexts(form.get());
    fits << testsupport::FitOf(form->findChild<QPushButton *>("ButtonConnect"), "断开")
         << testsupport::FitOf(form->findChild<QPushButton *>("ButtonSend"), "停止发送");
    const auto *bar = form->findChild<platform::StatusBar *>("StatusBarStaticCan");
    for (int panel = 0; panel < bar->PanelCount(); ++panel)
        fits << testsupport::FitOf(bar->Panel(panel), testsupport::PanelText(panel, 999'999'999));
    for (const TextFit &fit : fits)
        QTest::newRow(qPrintable(fit.name)) << fit;
}

void TestTextFit::fits()
{
    QFETCH(TextFit, fit);
    QVERIFY2(fit.Fits(), qPrintable(fit.Figures()));
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
