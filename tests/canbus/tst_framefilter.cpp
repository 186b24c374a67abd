// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameFilter.h"

#include <QTest>

using Filter = QCanBusDevice::Filter;
using Filters = QList<QCanBusDevice::Filter>;

namespace {

Filter Make(quint32 id, quint32 mask, QCanBusFrame::FrameType type = QCanBusFrame::InvalidFrame,
            Filter::FormatFilter format = Filter::MatchBaseAndExtendedFormat)
{
    Filter filter;
    filter.frameId = id;
    filter.frameIdMask = mask;
    filter.type = type;
    filter.format = format;
    return filter;
}

QCanBusFrame Frame(quint32 id, bool extended, bool remote = false)
{
    QCanBusFrame frame(id, QByteArray(2, '\x11'));
    frame.setExtendedFrameFormat(extended);
    if (remote)
        frame.setFrameType(QCanBusFrame::RemoteRequestFrame);
    return frame;
}

} // namespace

class TestFrameFilter : public QObject {
    Q_OBJECT
private slots:
    void accepts_data();
    void accepts();
    void refused_data();
    void refused();
};

void TestFrameFilter::accepts_data()
{
    QTest::addColumn<QVariant>("parameter");
    QTest::addColumn<QCanBusFrame>("frame");
    QTest::addColumn<bool>("accepted");
    const QVariant none;
    const QVariant empty = QVariant::fromValue(Filters{});
    const QVariant exact = QVariant::fromValue(Filters{Make(0x123, 0x7FF)});
    const QVariant range = QVariant::fromValue(Filters{Make(0x100, 0x700)});
    const QVariant twoIds = QVariant::fromValue(Filters{Make(0x123, 0x7FF), Make(0x321, 0x7FF)});
    const QVariant remoteOnly = QVariant::fromValue(Filters{Make(0, 0, QCanBusFrame::RemoteRequestFrame)});
    const QVariant dataOnly = QVariant::fromValue(Filters{Make(0, 0, QCanBusFrame::DataFrame)});
    const QVariant baseOnly = QVariant::fromValue(Filters{Make(0, 0, QCanBusFrame::InvalidFrame, Filter::MatchBaseFormat)});
    const QVariant extendedOnly = QVariant::fromValue(Filters{Make(0, 0, QCanBusFrame::InvalidFrame, Filter::MatchExtendedFormat)});
    const QVariant errorsOnly = QVariant::fromValue(Filters{Make(0, 0, QCanBusFrame::ErrorFrame)});
    QTest::newRow("no parameter: all") << none << Frame(0x555, false) << true;
    QTest::newRow("empty list: all") << empty << Frame(0x1ABCDEF0, true) << true;
    QTest::newRow("exact id, match") << exact << Frame(0x123, false) << true;
    QTest::newRow("exact id, other") << exact << Frame(0x124, false) << false;
    QTest::newRow("mask leaves low bits free") << range << Frame(0x1FF, false) << true;
    QTest::newRow("mask checks high bits") << range << Frame(0x200, false) << false;
    QTest::newRow("id bits above the mask ignored") << range << Frame(0x1100, true) << true;
    QTest::newRow("second filter matches") << twoIds << Frame(0x321, false) << true;
    QTest::newRow("neither filter matches") << twoIds << Frame(0x322, false) << false;
    QTest::newRow("remote filter, remote frame") << remoteOnly << Frame(0x10, false, true) << true;
    QTest::newRow("remote filter, data frame") << remoteOnly << Frame(0x10, false) << false;
    QTest::newRow("data filter, remote frame") << dataOnly << Frame(0x10, false, true) << false;
    QTest::newRow("base format, base frame") << baseOnly << Frame(0x10, false) << true;
    QTest::newRow("base format, extended frame") << baseOnly << Frame(0x10, true) << false;
    QTest::newRow("extended format, extended frame") << extendedOnly << Frame(0x10, true) << true;
    QTest::newRow("extended format, base frame") << extendedOnly << Frame(0x10, false) << false;
    QTest::newRow("error filter, data frame") << errorsOnly << Frame(0x10, false) << false;
}

void TestFrameFilter::accepts()
{
    QFETCH(QVariant, parameter);
    QFETCH(QCanBusFrame, frame);
    QFETCH(bool, accepted);
    const platform::Expected<canbus::FrameFilter> filter = canbus::FrameFilter::FromParameter(parameter);
    QVERIFY2(filter, qPrintable(filter.Error()));
    QCOMPARE(filter->Accepts(frame), accepted);
}

void TestFrameFilter::refused_data()
{
    QTest::addColumn<QVariant>("parameter");
    QTest::addColumn<QString>("message");
    QTest::newRow("no list") << QVariant(42) << "QList<QCanBusDevice::Filter>";
    QTest::newRow("unknown frame type")
        << QVariant::fromValue(Filters{Make(0x123, 0x7FF), Make(0, 0, QCanBusFrame::UnknownFrame)})
        << "UnknownFrame";
    QTest::newRow("id beyond 29 bits") << QVariant::fromValue(Filters{Make(0x20000000, 0)}) << "0x20000000";
}

void TestFrameFilter::refused()
{
    QFETCH(QVariant, parameter);
    QFETCH(QString, message);
    const platform::Expected<canbus::FrameFilter> filter = canbus::FrameFilter::FromParameter(parameter);
    QVERIFY(!filter);
    QVERIFY2(filter.Error().contains(message), qPrintable(filter.Error()));
}

QTEST_GUILESS_MAIN(TestFrameFilter)
#include "tst_framefilter.moc"
