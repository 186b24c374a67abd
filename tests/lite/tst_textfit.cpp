// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTesterDlg.h"
#include "TextFit.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <memory>

using testsupport::TextFit;

// Every text of the compact tester's dialog fits the box that its control
// gives it, in the dialog's own font: what the dialog shows at start, the
// connect button's caption while connected, and the packet list's notices
// and a received packet's line.
class TestLiteTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fits_data();
    void fits();

private:
    std::unique_ptr<lite::CCompactTesterDlg> dialog;
};

void TestLiteTextFit::initTestCase()
{
    dialog = std::make_unique<lite::CCompactTesterDlg>();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->AppendLine(QStringLiteral("连接成功"));
    dialog->AppendLine(QStringLiteral("数据长度超过范围,最大为13个字节"));
    const std::uint8_t record[13] = {0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    dialog->m_lbPackets.PostRecords(record, 1);
    QTRY_COMPARE(dialog->findChild<QAbstractItemView *>("IDC_PACKETS")->model()->rowCount(), 3);
}

void TestLiteTextFit::fits_data()
{
    QTest::addColumn<TextFit>("fit");
    QList<TextFit> fits = testsupport::ShownTexts(dialog.get());
    fits << testsupport::FitOf(dialog->findChild<QPushButton *>("IDC_CONNECT"), "断开");
    for (const TextFit &fit : fits)
        QTest::newRow(qPrintable(fit.name)) << fit;
}

void TestLiteTextFit::fits()
{
    QFETCH(TextFit, fit);
    QVERIFY2(fit.Fits(), qPrintable(fit.Figures()));
}

QTEST_MAIN(TestLiteTextFit)
#include "tst_textfit.moc"
