// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalTime.h"
#include "LogFrame.h"

#include <QtTest>
#include <cstdlib>
#include <ctime>

// Local times of a log's start, in zones with and without summer time, and
// the lengths of FD frames.
class LogTimeTest : public QObject {
    Q_OBJECT

private slots:
    void localTimeRoundTrips_data();
    void localTimeRoundTrips();
    void fdCodesAndLengths();
};

void LogTimeTest::localTimeRoundTrips_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Berlin, with summer time") << QByteArray("Europe/Berlin");
    QTest::newRow("Sydney, summer time in January") << QByteArray("Australia/Sydney");
}

void LogTimeTest::localTimeRoundTrips()
{
    QFETCH(QByteArray, zone);
    const QByteArray old = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    // Every 20 minutes of 2026: the local time and back, but for the
    // second pass of an hour that the end of summer time repeats.
    const std::int64_t start = 1767225600; // 2026-01-01 00:00 UTC
    int repeated = 0;
    for (std::int64_t t = start; t < start + 365 * 86400; t += 1200) {
        const logs::CivilTime local = logs::ToLocal(t);
        const std::int64_t back = logs::FromLocal(local);
        if (back == t - 3600) {
            ++repeated;
            continue;
        }
        QCOMPARE(back, t);
    }
    QCOMPARE(repeated, zone == "UTC" ? 0 : 3);
    // 2026-03-29 01:30 UTC is 03:30 in Berlin's summer time.
    if (zone == "Europe/Berlin") {
        const logs::CivilTime summer = logs::ToLocal(1774747800);
        QCOMPARE(summer.hour, 3);
        QCOMPARE(summer.minute, 30);
        QCOMPARE(summer.weekday, 0);
    }
    qputenv("TZ", old);
    tzset();
}

void LogTimeTest::fdCodesAndLengths()
{
    for (int code = 0; code < 16; ++code)
        QCOMPARE(int(logs::FdCode(logs::FdLength(std::uint8_t(code)))), code);
    QCOMPARE(int(logs::FdCode(9)), 9);   // 9 bytes travel in a frame of 12
    QCOMPARE(int(logs::FdCode(33)), 14); // 33 in one of 48
    QCOMPARE(int(logs::FdCode(64)), 15);
    QCOMPARE(logs::FdLength(13), 32);
}

QTEST_GUILESS_MAIN(LogTimeTest)
#include "tst_logtime.moc"
