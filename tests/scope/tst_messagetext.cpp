// SPDX-License-Identifier: GPL-3.0-or-later
// How the message tree writes identifiers, scaled values and the cycle's
// mark, and how the cycle is measured.
#include "MessageModel.h"

#include <QTest>

// Checks three free functions and the message table in the scope namespace against tables of
// inputs and expected results. Qt Test calls each _data slot first, then runs the slot of the same
// name once per row, so the two names must stay paired. Columns are fetched by name and type, and
// a QFETCH has to match its addColumn in both. Rows share no state: the one test that needs a
// table builds a new one.
class TestMessageText : public QObject {
    Q_OBJECT
private slots:
    void identifiers_data();
    void identifiers();
    void decimalsOfTheFactor_data();
    void decimalsOfTheFactor();
    void cycleMarkedBeyondTenPercent_data();
    void cycleMarkedBeyondTenPercent();
    void cycleOfTheLastSecond_data();
    void cycleOfTheLastSecond();
};

// The same number 0x123 appears with both flags, since the flag and not the value sets the width:
// three hex digits or eight.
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

// The sign does not count, so -0.5 needs one decimal; a third has no finite decimal form and gives
// -1.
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

// The limit itself is not marked: against 10, both 9.0 and 11.0 pass, while 8.99 and 11.01 are
// marked.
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

// The cycle is the time span divided by the intervals, so 0, 0, 20, 20 gives 20 / 3. With 1600
// newest, 0 and 500 drop out, leaving 100. A step back to 5 starts afresh: 15 - 5 = 10.
void TestMessageText::cycleOfTheLastSecond_data()
{
    QTest::addColumn<QList<qint64>>("timesMs");
    QTest::addColumn<double>("cycleMs"); // -1: none
    QTest::newRow("one frame") << QList<qint64>{0} << -1.0;
    QTest::newRow("steady") << QList<qint64>{0, 10, 20, 30} << 10.0;
    QTest::newRow("a datagram's frames share its time") << QList<qint64>{0, 0, 20, 20} << 20.0 / 3;
    QTest::newRow("older than a second goes") << QList<qint64>{0, 500, 1500, 1600} << 100.0;
    // A log of two logs: the second starts where the first did.
    QTest::newRow("time goes back") << QList<qint64>{0, 10, 20, 5, 15} << 10.0;
}

void TestMessageText::cycleOfTheLastSecond()
{
    QFETCH(QList<qint64>, timesMs);
    QFETCH(double, cycleMs);
    scope::MessageTable table;
    protocol::BusFrame frame;
    frame.id = 0x123;
    frame.dlc = 1;
    // Milliseconds become nanoseconds on a large base time. All frames share one id, so they
    // gather in row 0.
    for (const qint64 time : timesMs)
        table.Add({0, 1700000000LL * 1000000000 + time * 1000000, frame});
    const std::optional<double> measured = table.At(0).CycleMs();
    if (cycleMs < 0) {
        QVERIFY(!measured);
        return;
    }
    // Returns on failure, so an empty optional is never dereferenced below.
    QVERIFY(measured);
    QCOMPARE(*measured, cycleMs);
}

QTEST_MAIN(TestMessageText)
#include "tst_messagetext.moc"
