// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"
#include "StatusBar.h"
#include "StatusLines.h"
#include "TextFit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using testsupport::TextFit;

// Every text of the configurator's window fits the box that its control
// gives it, in the window's own font: what the window shows at start, the
// connect button's caption while connected, the widest values a reply puts
// into the address fields, and the status lines of a send and of a reply.
class TestConfigTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fits_data();
    void fits();

private:
    std::unique_ptr<config::TMainForm> form;
};

void TestConfigTextFit::initTestCase()
{
    form = std::make_unique<config::TMainForm>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TestConfigTextFit::fits_data()
{
    QTest::addColumn<TextFit>("fit");
    QList<TextFit> fits = testsupport::ShownTexts(form.get());
    fits << testsupport::FitOf(form->findChild<QPushButton *>("ButtonConnect"), "Disconnect(断开)");
    for (const char *row : {"EditHostIP", "EditDevIP"})
        for (int octet = 0; octet < 4; ++octet)
            fits << testsupport::FitOf(
                form->findChild<QLineEdit *>(QStringLiteral("%1%2").arg(row).arg(octet)), "255");
    for (const char *port : {"EditHostUdpPort", "EditDevUdpPort"})
        fits << testsupport::FitOf(form->findChild<QLineEdit *>(port), "65535");
    const auto *bar = form->findChild<platform::StatusBar *>("StatusBar1");
    fits << testsupport::FitOf(bar->Panel(0), config::DataSentLine())
         << testsupport::FitOf(bar->Panel(0), config::TrafficLine("192.168.0.101", 3000, 50))
         << testsupport::FitOf(bar->Panel(1), config::MacLine({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    for (const TextFit &fit : fits)
        QTest::newRow(qPrintable(fit.name)) << fit;
}

void TestConfigTextFit::fits()
{
    QFETCH(TextFit, fit);
    QVERIFY2(fit.Fits(), qPrintable(fit.Figures()));
}

QTEST_MAIN(TestConfigTextFit)
#include "tst_config_textfit.moc"
