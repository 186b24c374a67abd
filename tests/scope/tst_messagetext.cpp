// SPDX-License-Identifier: GPL-3.0-or-later
// How the message tree writes identifiers, scaled values and the cycle's
// mark.
#include "MessageModel.h"

#include <QTest>

class TestMessageText : public QObject {
    Q_OBJECT
private slots:
    void identifiers_data();
    void identifiers();
    void decimalsOfTheFactor_data();
    void decimalsOfTheFactor();
    void cycleMarkedBeyondTenPercent_data();
    void cycleMarkedBeyondTenPercent();
};

void TestMessageText::identifiers_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("text");
    QTest::newRow("standard") << 0x123u << false << "0x123";
    QTest::newRow("standard, short") << 0x5u << false << "0x005";
    QTest::newRow("highest standard") << 0x7FFu << false << "0x7FF";
    QTest::newRow("extended") << 0x123u << true << "0x00000123";
    QTest::newRow("highest extended") << 0x1FFFFFFFu << true << "0x1FFFFFFF";
}

void TestMessageText::identifiers()
{
    QFETCH(uint, id);
    QFETCH(bool, extended);
    QFETCH(QString, text);
    QCOMPARE(scope::IdText(id, extended), text);
}

void TestMessageText::decimalsOfTheFactor_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("decimals");
    QTest::newRow("whole") << 2.0 << 0;
    QTest::newRow("tenth") << 0.1 << 1;
    QTest::newRow("negative") << -0.5 << 1;
    QTest::newRow("eighth") << 0.125 << 3;
    QTest::newRow("0.05") << 0.05 << 2;
    QTest::newRow("a third") << 1.0 / 3 << -1;
}

void TestMessageText::decimalsOfTheFactor()
{
    QFETCH(double, factor);
    QFETCH(int, decimals);
    QCOMPARE(scope::ScaleDecimals(factor), decimals);
}

void TestMessageText::cycleMarkedBeyondTenPercent_data()
{
    QTest::addColumn<double>("measured");
    QTest::addColumn<int>("dbc");
    QTest::addColumn<bool>("marked");
    QTest::newRow("same") << 10.0 << 10 << false;
    QTest::newRow("10 % slower") << 11.0 << 10 << false;
    QTest::newRow("more than 10 % slower") << 11.01 << 10 << true;
    QTest::newRow("10 % faster") << 9.0 << 10 << false;
    QTest::newRow("more than 10 % faster") << 8.99 << 10 << true;
    QTest::newRow("twice") << 200.0 << 100 << true;
}

void TestMessageText::cycleMarkedBeyondTenPercent()
{
    QFETCH(double, measured);
    QFETCH(int, dbc);
    QFETCH(bool, marked);
    QCOMPARE(scope::CycleDiffers(measured, dbc), marked);
}

QTEST_MAIN(TestMessageText)
#include "tst_messagetext.moc"
