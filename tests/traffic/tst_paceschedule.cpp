// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaceSchedule.h"

#include <QTest>

using traffic::PaceSchedule;

namespace {

// Times of the table are milliseconds from the start of a run.
const PaceSchedule::Clock::time_point Start = PaceSchedule::Clock::time_point() + std::chrono::hours(1);

PaceSchedule::Clock::time_point At(int ms) { return Start + std::chrono::milliseconds(ms); }

int Ms(PaceSchedule::Clock::time_point time)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(time - Start).count());
}

} // namespace

class TestPaceSchedule : public QObject {
    Q_OBJECT
private slots:
    void deadlines_data();
    void deadlines();
};

void TestPaceSchedule::deadlines_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QList<int>>("sends");     // when each send goes out
    QTest::addColumn<QList<int>>("deadlines"); // when each is due, and the one after the last
    QTest::newRow("on time") << 10 << QList<int>{10, 20, 30} << QList<int>{10, 20, 30, 40};
    QTest::newRow("late by less than an interval: no drift")
        << 10 << QList<int>{13, 29, 30} << QList<int>{10, 20, 30, 40};
    QTest::newRow("stall of 5 intervals: one send, then a schedule from it")
        << 10 << QList<int>{10, 70, 85, 90} << QList<int>{10, 20, 80, 90, 100};
    QTest::newRow("late by one interval: a schedule from it")
        << 10 << QList<int>{20, 30} << QList<int>{10, 30, 40};
    QTest::newRow("stall before the first send")
        << 10 << QList<int>{1000, 1010} << QList<int>{10, 1010, 1020};
    QTest::newRow("interval 0: never a wait") << 0 << QList<int>{0, 0, 5} << QList<int>{0, 0, 0, 5};
}

void TestPaceSchedule::deadlines()
{
    QFETCH(int, interval);
    QFETCH(QList<int>, sends);
    QFETCH(QList<int>, deadlines);
    PaceSchedule schedule(Start, std::chrono::milliseconds(interval));
    QList<int> due;
    for (const int send : sends) {
        due << Ms(schedule.Deadline());
        schedule.Advance(At(send));
    }
    due << Ms(schedule.Deadline());
    QCOMPARE(due, deadlines);
}

QTEST_APPLESS_MAIN(TestPaceSchedule)
#include "tst_paceschedule.moc"
