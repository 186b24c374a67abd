// SPDX-License-Identifier: GPL-3.0-or-later
#include "Decimation.h"
#include "FileSave.h"
#include "PlotStack.h"
#include "SignalMime.h"

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <random>

// The stack of plots driven offscreen: the points drawn (not pixels) for
// lines, steps and gaps, decimation to the width, pause, zoom and pan with
// the mouse, the cursor's values in the legend as assistive technology
// reads them, signals dropped on a plot, and the exports.
class PlotStackTest : public QObject {
    Q_OBJECT

private slots:
    void anEmptyStackSaysHowToPlot();
    void drawsTheStoredPoints();
    void stepsHoldAndLinesJoin_data();
    void stepsHoldAndLinesJoin();
    void decimatesToTheWidthAndKeepsSpikes();
    void redrawsDrawWhatAFreshStackDraws_data();
    void redrawsDrawWhatAFreshStackDraws();
    void pauseKeepsStoringAndFreezesTheView();
    void wheelZoomsAndPausesUntilFollow();
    void dragPansBackInTime();
    void yScalesToTheViewUnlessFixed();
    void cursorValuesReadThroughAccessibility();
    void clickPutsTheCursor();
    void cursorFollowsTheMouse_data();
    void cursorFollowsTheMouse();
    void aDroppedSignalJoinsThePlot();
    void deleteInTheLegendTakesTheSignalOff();
    void csvHoldsThePlottedSignals_data();
    void csvHoldsThePlottedSignals();
    void pngIsTheWidgetsSize();
    void aFailedSaveNamesTheFile();
};

namespace {

constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Start = 1'702'720'000 * Second;

scope::SeriesInfo Info(const QString &signal, bool steps = false, const QString &unit = {})
{
    scope::SeriesInfo info;
    info.channel = 0;
    info.frameId = 0x123;
    info.message = QStringLiteral("Engine");
    info.signal = signal;
    info.unit = unit;
    info.steps = steps;
    return info;
}

// A shown stack of the given size, its time axis counted from Start.
struct Fixture {
    scope::SeriesStore store;
    scope::PlotStack stack{store};

    explicit Fixture(QSize size = QSize(900, 500))
    {
        stack.resize(size);
        stack.show();
        stack.SetTimeBase(scope::PlotStack::TimeBase::SinceStart, Start);
    }
    // Speed on a plot of its own, 0, 1, ..., last every 0.1 s from Start,
    // drawn; its series.
    int PlotRamp(int last)
    {
        const int speed = store.Add(Info(QStringLiteral("Speed")));
        stack.AddSignal(stack.AddPlot(), speed);
        for (int i = 0; i <= last; ++i)
            store.Append(speed, Start + i * Second / 10, i);
        stack.Redraw();
        return speed;
    }
    QCustomPlot *Plot(int number) const { return Named<QCustomPlot>(QStringLiteral("Plot %1").arg(number)); }
    QListWidget *Legend(int number) const { return Named<QListWidget>(QStringLiteral("Legend of plot %1").arg(number)); }
    template <typename T> T *Named(const QString &name) const
    {
        for (T *widget : stack.findChildren<T *>())
            if (widget->accessibleName() == name)
                return widget;
        return nullptr;
    }
};

QVector<QPointF> Pairs(const scope::DrawnLine &line)
{
    QVector<QPointF> pairs;
    for (qsizetype i = 0; i < line.x.size(); ++i)
        pairs.push_back({line.x[i], line.y[i]});
    return pairs;
}

// NaN as -999, so that QCOMPARE can show and compare a gap.
QVector<QPointF> Shown(const scope::DrawnLine &line)
{
    QVector<QPointF> pairs = Pairs(line);
    for (QPointF &p : pairs)
        if (std::isnan(p.y()))
            p.setY(-999);
    return pairs;
}

QStringList AccessibleRows(QListWidget *legend)
{
    QStringList rows;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(legend);
    if (!list || !list->tableInterface())
        return {QStringLiteral("no accessible list")};
    for (int row = 0; row < list->tableInterface()->rowCount(); ++row)
        rows << list->tableInterface()->cellAt(row, 0)->text(QAccessible::Name);
    return rows;
}

void Wheel(QWidget *target, QPoint at, int angle)
{
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

void Mouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Without a plot the stack shows what to do in place of an empty area;
// the first plot takes its place and the last one gone brings it back.
void PlotStackTest::anEmptyStackSaysHowToPlot()
{
    Fixture f;
    const auto *hint = f.stack.findChild<QLabel *>(QStringLiteral("EmptyHint"));
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().contains(QStringLiteral("Tick a signal")));
    const int plot = f.stack.AddPlot();
    QVERIFY(!hint->isVisible());
    QVERIFY(f.Plot(1) && f.Plot(1)->isVisible());
    f.stack.RemovePlot(plot);
    QVERIFY(hint->isVisible());
}

void PlotStackTest::drawsTheStoredPoints()
{
    Fixture f;
    const int speed = f.store.Add(Info(QStringLiteral("Speed"), false, QStringLiteral("km/h")));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    QVector<QPointF> expected;
    for (int i = 0; i < 40; ++i) {
        f.store.Append(speed, Start + i * Second / 4, i * 1.5);
        expected.push_back({i * 0.25, i * 1.5});
    }
    f.stack.Redraw();
    // Far fewer points than columns: every one is drawn, at its time.
    QCOMPARE(Pairs(f.stack.Drawn(0, speed)), expected);
    QCOMPARE(f.stack.ViewToNs(), Start + 39 * Second / 4);
    QCOMPARE(f.stack.ViewFromNs(), Start + 39 * Second / 4 - 10 * Second);
    // Time of day: x is seconds since the epoch.
    f.stack.SetTimeBase(scope::PlotStack::TimeBase::Absolute, Start);
    QCOMPARE(f.stack.Drawn(0, speed).x.front(), double(Start) * 1e-9);
}

void PlotStackTest::stepsHoldAndLinesJoin_data()
{
    QTest::addColumn<bool>("steps");
    QTest::addColumn<bool>("gap");
    QTest::addColumn<QVector<QPointF>>("drawn");
    // Values 1 at 0 s, 2 at 1 s, (a gap at 2 s,) 3 at 3 s; another signal
    // goes on to 4 s.
    QTest::newRow("lines") << false << false
                           << QVector<QPointF>{{0, 1}, {1, 2}, {3, 3}};
    QTest::newRow("steps, the last held to the newest time") << true << false
                           << QVector<QPointF>{{0, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {4, 3}};
    QTest::newRow("lines with a gap") << false << true
                           << QVector<QPointF>{{0, 1}, {1, 2}, {2, -999}, {3, 3}};
    QTest::newRow("steps with a gap: held until it") << true << true
                           << QVector<QPointF>{{0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, -999}, {3, 3}, {4, 3}};
}

void PlotStackTest::stepsHoldAndLinesJoin()
{
    QFETCH(bool, steps);
    QFETCH(bool, gap);
    QFETCH(QVector<QPointF>, drawn);
    Fixture f;
    const int gear = f.store.Add(Info(QStringLiteral("Gear"), steps));
    const int other = f.store.Add(Info(QStringLiteral("Other")));
    f.stack.AddSignal(f.stack.AddPlot(), gear);
    f.store.Append(gear, Start, 1);
    f.store.Append(gear, Start + Second, 2);
    if (gap)
        f.store.AppendGap(gear, Start + 2 * Second);
    f.store.Append(gear, Start + 3 * Second, 3);
    f.store.Append(other, Start + 4 * Second, 0);
    f.stack.Redraw();
    QCOMPARE(Shown(f.stack.Drawn(0, gear)), drawn);
}

void PlotStackTest::decimatesToTheWidthAndKeepsSpikes()
{
    Fixture f(QSize(700, 400));
    const int speed = f.store.Add(Info(QStringLiteral("Speed")));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    f.stack.Redraw(); // lays the plot out
    // 30 s at 1 kHz, one spike 5 s before the end.
    for (int i = 0; i < 30'000; ++i)
        f.store.Append(speed, Start + std::int64_t(i) * Second / 1000, i == 25'000 ? 500.0 : std::sin(i * 0.01));
    f.stack.Redraw();
    const scope::DrawnLine line = f.stack.Drawn(0, speed);
    // A column for one or two pixels of the plot's width: four points each
    // at most, and the neighbours outside the view.
    const std::int64_t span = f.stack.ViewToNs() - f.stack.ViewFromNs();
    const std::int64_t columns = span / scope::ColumnNs(0, span, f.Plot(1)->width()) + 1;
    QVERIFY(columns <= f.Plot(1)->width() && 2 * columns >= f.Plot(1)->width());
    QVERIFY2(line.x.size() <= 4 * (columns + 1) + 2, qPrintable(QString::number(line.x.size())));
    QVERIFY(line.x.size() > columns);
    QVERIFY(line.x.size() < 10'000);
    QVERIFY(std::find(line.y.begin(), line.y.end(), 500.0) != line.y.end());
    QVERIFY(line.x.front() <= 20.0 && line.x.back() >= 29.999);
}

void PlotStackTest::redrawsDrawWhatAFreshStackDraws_data()
{
    // How the view moves between redraws: "follow" scrolls with the data,
    // "back" pans to earlier times, "zoom" changes the columns' width,
    // "narrow" takes a little off both ends (the columns stay), "ahead"
    // reaches past the newest time, where new points arrive.
    QTest::addColumn<QString>("moves");
    QTest::newRow("scrolling") << "follow";
    QTest::newRow("panned back while paused") << "back";
    QTest::newRow("zoomed in and out") << "zoom";
    QTest::newRow("narrowed a little at both ends") << "narrow";
    QTest::newRow("reaching past the newest time") << "ahead";
}

void PlotStackTest::redrawsDrawWhatAFreshStackDraws()
{
    // Redraws reuse the columns they decimated before; a stack that draws
    // the same view for the first time must show the same lines.
    QFETCH(QString, moves);
    Fixture f(QSize(700, 300));
    const int speed = f.store.Add(Info(QStringLiteral("Speed")));
    const int gear = f.store.Add(Info(QStringLiteral("Gear"), true));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    f.stack.AddSignal(0, gear);
    f.stack.SetTimeWindow(3);
    std::mt19937 random(5);
    std::int64_t time = Start;
    const auto append = [&](int count) {
        for (int i = 0; i < count; ++i) {
            time += std::int64_t(random() % 2'000'000); // 0 to 2 ms, often shared
            for (const int id : {speed, gear}) {
                if (random() % 20 == 0)
                    f.store.AppendGap(id, time);
                else
                    f.store.Append(id, time, double(random() % 100));
            }
        }
    };
    append(5000);
    for (int step = 0; step < 60; ++step) {
        append(33);
        if (moves == QLatin1String("back") && step > 0)
            f.stack.SetView(f.stack.ViewFromNs() - Second / 7, f.stack.ViewToNs() - Second / 7);
        else if (moves == QLatin1String("zoom") && step > 0)
            f.stack.SetView(f.stack.ViewFromNs() + (step % 2 ? 3 : -3) * Second / 2, f.stack.ViewToNs());
        else if (moves == QLatin1String("narrow") && step > 0)
            f.stack.SetView(f.stack.ViewFromNs() + Second / 200, f.stack.ViewToNs() - Second / 200);
        else if (moves == QLatin1String("ahead") && step == 0)
            f.stack.SetView(time - Second, time + 2 * Second);
        f.stack.Redraw();
        if (step % 6 != 5)
            continue;
        scope::PlotStack fresh(f.store);
        fresh.resize(f.stack.size());
        fresh.show();
        fresh.SetTimeBase(scope::PlotStack::TimeBase::SinceStart, Start);
        fresh.AddSignal(fresh.AddPlot(), speed);
        fresh.AddSignal(0, gear);
        fresh.SetView(f.stack.ViewFromNs(), f.stack.ViewToNs());
        for (const int id : {speed, gear})
            QCOMPARE(Shown(f.stack.Drawn(0, id)), Shown(fresh.Drawn(0, id)));
    }
}

void PlotStackTest::pauseKeepsStoringAndFreezesTheView()
{
    Fixture f;
    const int speed = f.store.Add(Info(QStringLiteral("Speed")));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    QSignalSpy pausedChanged(&f.stack, &scope::PlotStack::PausedChanged);
    for (int i = 0; i <= 100; ++i)
        f.store.Append(speed, Start + i * Second / 10, i);
    f.stack.Redraw();
    f.stack.SetPaused(true);
    QCOMPARE(pausedChanged.count(), 1);
    const QVector<QPointF> before = Pairs(f.stack.Drawn(0, speed));
    for (int i = 101; i <= 200; ++i)
        f.store.Append(speed, Start + i * Second / 10, i);
    f.stack.Redraw();
    QCOMPARE(f.stack.ViewToNs(), Start + 10 * Second);
    // The first point past the view is drawn so that the line leaves it.
    QVector<QPointF> withNext = before;
    withNext.push_back({10.1, 101});
    QCOMPARE(Pairs(f.stack.Drawn(0, speed)), withNext);
    QCOMPARE(f.store.Count(speed), std::size_t(201));
    // Unpaused by its button: the view jumps to the newest.
    f.Named<QPushButton>(QStringLiteral("Pause the plots"))->click();
    QVERIFY(!f.stack.Paused());
    QCOMPARE(f.stack.ViewToNs(), Start + 20 * Second);
    QCOMPARE(f.stack.Drawn(0, speed).y.back(), 200.0);
    // The line comes in from the point before the view.
    QCOMPARE(f.stack.Drawn(0, speed).x.front(), 9.9);
}

void PlotStackTest::wheelZoomsAndPausesUntilFollow()
{
    Fixture f;
    const int speed = f.PlotRamp(200);
    QCustomPlot *plot = f.Plot(1);
    const QPoint middle = plot->axisRect()->rect().center();
    Wheel(plot, middle, 120);
    QVERIFY(f.stack.Paused());
    const std::int64_t span = f.stack.ViewToNs() - f.stack.ViewFromNs();
    QVERIFY2(span < 10 * Second * 95 / 100, qPrintable(QString::number(span)));
    // The zoomed view is what is drawn, and new data does not move it.
    const std::int64_t from = f.stack.ViewFromNs();
    f.store.Append(speed, Start + 30 * Second, 1);
    f.stack.Redraw();
    QCOMPARE(f.stack.ViewFromNs(), from);
    QCOMPARE(plot->xAxis->range().lower, f.stack.X(from));
    QPushButton *follow = f.Named<QPushButton>(QStringLiteral("Follow the newest time"));
    QVERIFY(follow->isEnabled());
    follow->click();
    QVERIFY(!f.stack.Paused());
    QCOMPARE(f.stack.ViewToNs(), Start + 30 * Second);
    QCOMPARE(f.stack.ViewToNs() - f.stack.ViewFromNs(), 10 * Second);
}

void PlotStackTest::dragPansBackInTime()
{
    Fixture f;
    const int speed = f.store.Add(Info(QStringLiteral("Speed")));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    for (int i = 0; i <= 300; ++i)
        f.store.Append(speed, Start + i * Second / 10, i);
    f.stack.Redraw();
    QCustomPlot *plot = f.Plot(1);
    const QPoint from = plot->axisRect()->rect().center();
    const QPoint to = from + QPoint(plot->axisRect()->width() / 4, 0);
    Mouse(plot, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(plot, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(plot, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QVERIFY(f.stack.Paused());
    // A quarter of the width to the right: 2.5 s earlier, the span kept.
    QVERIFY(std::abs(f.stack.ViewToNs() - (Start + 275 * Second / 10)) < Second / 10);
    QVERIFY(std::abs(f.stack.ViewToNs() - f.stack.ViewFromNs() - 10 * Second) < Second / 1000);
    // The plot below shares the axis.
    QCOMPARE(f.Plot(2)->xAxis->range().upper, plot->xAxis->range().upper);
    QVERIFY(f.stack.Drawn(1, speed).x.back() < 28.0);
}

void PlotStackTest::yScalesToTheViewUnlessFixed()
{
    Fixture f;
    const int speed = f.store.Add(Info(QStringLiteral("Speed")));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    // A value of 1,000 that has just scrolled out of the 10 s view: the
    // line still comes in from it, the scale is what lies inside.
    f.store.Append(speed, Start + 9 * Second, 1000);
    for (int i = 0; i <= 95; ++i)
        f.store.Append(speed, Start + 10'500'000'000 + i * Second / 10, 10 + i % 20);
    f.stack.Redraw();
    const QCPRange y = f.Plot(1)->yAxis->range();
    QVERIFY2(y.lower < 10 && y.lower > 8 && y.upper > 29 && y.upper < 31,
             qPrintable(QStringLiteral("%1..%2").arg(y.lower).arg(y.upper)));
    f.stack.SetFixedY(0, std::pair(-5.0, 50.0));
    f.stack.Redraw();
    QCOMPARE(f.Plot(1)->yAxis->range().lower, -5.0);
    QCOMPARE(f.Plot(1)->yAxis->range().upper, 50.0);
    QVERIFY(f.Named<QCheckBox>(QStringLiteral("Fixed y range of plot 1"))->isChecked());
}

void PlotStackTest::cursorValuesReadThroughAccessibility()
{
    Fixture f;
    scope::SeriesInfo gearInfo = Info(QStringLiteral("Gear"), true);
    gearInfo.labels = {{0, "Neutral"}, {1, "First"}};
    const int gear = f.store.Add(gearInfo);
    const int speed = f.store.Add(Info(QStringLiteral("Speed"), false, QStringLiteral("km/h")));
    scope::SeriesInfo muxInfo = Info(QStringLiteral("Muxed"));
    muxInfo.channel = 1;
    const int muxed = f.store.Add(muxInfo);
    const int late = f.store.Add(Info(QStringLiteral("Late")));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    const int second = f.stack.AddPlot();
    for (const int id : {gear, muxed, late})
        f.stack.AddSignal(second, id);
    f.store.Append(gear, Start, 0);
    f.store.Append(gear, Start + 2 * Second, 1);
    f.store.Append(speed, Start + Second, 12.5);
    f.store.Append(speed, Start + 3 * Second, 20);
    f.store.Append(muxed, Start + Second, 7);
    f.store.AppendGap(muxed, Start + 2 * Second);
    f.store.Append(late, Start + 4 * Second, 1);
    f.stack.Redraw();
    QCOMPARE(AccessibleRows(f.Legend(1)), QStringList{"can0 Engine.Speed (km/h)"});
    f.stack.SetCursor(Start + 2 * Second + Second / 2);
    QCOMPARE(AccessibleRows(f.Legend(1)), QStringList{"can0 Engine.Speed: 12.5 km/h"});
    QCOMPARE(AccessibleRows(f.Legend(2)), (QStringList{"can0 Engine.Gear: First", "can1 Engine.Muxed: not in the frame",
                                                       "can0 Engine.Late: no value yet"}));
    f.stack.SetCursor(Start + 3 * Second);
    QCOMPARE(AccessibleRows(f.Legend(1)), QStringList{"can0 Engine.Speed: 20 km/h"});
}

void PlotStackTest::clickPutsTheCursor()
{
    Fixture f;
    f.PlotRamp(100);
    QCustomPlot *plot = f.Plot(1);
    const QPoint at(plot->axisRect()->left() + plot->axisRect()->width() / 4, plot->axisRect()->center().y());
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(f.stack.Cursor());
    const double x = plot->xAxis->pixelToCoord(at.x());
    QVERIFY(std::abs(f.stack.X(*f.stack.Cursor()) - x) < 1e-6);
    QVERIFY(std::abs(x - 2.5) < 0.05);
    // A click is no pan.
    QVERIFY(!f.stack.Paused());
    QCOMPARE(AccessibleRows(f.Legend(1)).front(),
             QStringLiteral("can0 Engine.Speed: %1").arg(std::floor(x * 10)));
}

void PlotStackTest::cursorFollowsTheMouse_data()
{
    QTest::addColumn<QList<double>>("fractions"); // of the plot's width, moved to in turn
    QTest::newRow("one move") << QList<double>{0.25};
    QTest::newRow("right, then back left") << QList<double>{0.8, 0.3};
}

// Moved over the plot without a button, the mouse takes the cursor along,
// and the legend reads the value where it is.
void PlotStackTest::cursorFollowsTheMouse()
{
    QFETCH(QList<double>, fractions);
    Fixture f;
    f.PlotRamp(100);
    QCustomPlot *plot = f.Plot(1);
    for (const double fraction : fractions) {
        const QPoint at(plot->axisRect()->left() + int(plot->axisRect()->width() * fraction), plot->axisRect()->center().y());
        QTest::mouseMove(plot, at);
        QVERIFY(f.stack.Cursor());
        const double x = plot->xAxis->pixelToCoord(at.x());
        QVERIFY2(std::abs(f.stack.X(*f.stack.Cursor()) - x) < 1e-6, qPrintable(QString::number(x)));
        QCOMPARE(AccessibleRows(f.Legend(1)).front(), QStringLiteral("can0 Engine.Speed: %1").arg(std::floor(x * 10)));
    }
    QVERIFY(!f.stack.Paused());
}

void PlotStackTest::aDroppedSignalJoinsThePlot()
{
    Fixture f;
    const int speed = f.store.Add(Info(QStringLiteral("Speed")));
    const int gear = f.store.Add(Info(QStringLiteral("Gear")));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    f.stack.Redraw();
    QCustomPlot *plot = f.Plot(1);
    std::unique_ptr<QMimeData> data(scope::SeriesMimeData(gear));
    const QPoint at = plot->axisRect()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &drop);
    QCOMPARE(f.stack.SignalsOf(0), (std::vector<int>{speed, gear}));
    QCOMPARE(f.Legend(1)->count(), 2);
    // Other data is refused.
    QMimeData text;
    text.setText(QStringLiteral("Gear"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(plot, &refused);
    QVERIFY(!refused.isAccepted());
}

void PlotStackTest::deleteInTheLegendTakesTheSignalOff()
{
    Fixture f;
    const int speed = f.store.Add(Info(QStringLiteral("Speed")));
    const int gear = f.store.Add(Info(QStringLiteral("Gear")));
    const int plot = f.stack.AddPlot();
    f.stack.AddSignal(plot, speed);
    f.stack.AddSignal(plot, gear);
    QSignalSpy removed(&f.stack, &scope::PlotStack::SignalRemoved);
    QListWidget *legend = f.Legend(1);
    legend->setCurrentRow(0);
    QTest::keyClick(legend, Qt::Key_Delete);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.front().at(1).toInt(), speed);
    QCOMPARE(f.stack.SignalsOf(plot), std::vector<int>{gear});
    QCOMPARE(AccessibleRows(legend), QStringList{"can0 Engine.Gear"});
}

void PlotStackTest::csvHoldsThePlottedSignals_data()
{
    QTest::addColumn<bool>("inViewOnly");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray header = "time,channel,identifier,message,signal,value,unit,label\r\n";
    const QByteArray early = "1702720000.000000,can0,123,Engine,Gear,0,,Neutral\r\n"
                             "1702720000.000000,can1,18FEF100,\"Body, rear\",Temp,-4.25,\"\"\"C\",\r\n";
    const QByteArray late = "1702720015.000001,can0,123,Engine,Gear,1,,First\r\n"
                            "1702720015.000001,can1,18FEF100,\"Body, rear\",Temp,21,\"\"\"C\",\r\n"
                            "1702720017.000000,can1,18FEF100,\"Body, rear\",Temp,,\"\"\"C\",\r\n"
                            "1702720020.500000,can0,123,Engine,Gear,2,,\r\n";
    QTest::newRow("all kept") << false << header + early + late;
    QTest::newRow("in view") << true << header + late;
}

void PlotStackTest::csvHoldsThePlottedSignals()
{
    QFETCH(bool, inViewOnly);
    QFETCH(QByteArray, expected);
    Fixture f;
    scope::SeriesInfo gearInfo = Info(QStringLiteral("Gear"), true);
    gearInfo.labels = {{0, "Neutral"}, {1, "First"}};
    const int gear = f.store.Add(gearInfo);
    scope::SeriesInfo tempInfo = Info(QStringLiteral("Temp"), false, QStringLiteral("\"C"));
    tempInfo.channel = 1;
    tempInfo.frameId = 0x18FEF100;
    tempInfo.extended = true;
    tempInfo.message = QStringLiteral("Body, rear");
    const int temp = f.store.Add(tempInfo);
    const int unplotted = f.store.Add(Info(QStringLiteral("Unplotted")));
    f.stack.AddSignal(f.stack.AddPlot(), gear);
    f.stack.AddSignal(f.stack.AddPlot(), temp);
    f.stack.AddSignal(1, gear);
    f.store.Append(gear, Start, 0);
    f.store.Append(temp, Start, -4.25);
    f.store.Append(unplotted, Start, 5);
    f.store.AppendGap(temp, Start + 5 * Second);
    f.store.Append(gear, Start + 15 * Second + 1'500, 1);
    f.store.Append(temp, Start + 15 * Second + 1'500, 21);
    f.store.AppendMissing(temp, Start + 17 * Second);
    f.store.Append(gear, Start + 20 * Second + Second / 2, 2);
    f.stack.Redraw();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plots.csv"));
    f.stack.ExportCsv(path, inViewOnly);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void PlotStackTest::pngIsTheWidgetsSize()
{
    Fixture f(QSize(640, 420));
    const int speed = f.store.Add(Info(QStringLiteral("Speed")));
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    f.stack.AddSignal(f.stack.AddPlot(), speed);
    for (int i = 0; i <= 100; ++i)
        f.store.Append(speed, Start + i * Second / 10, i);
    f.stack.Redraw();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plots.png"));
    f.stack.ExportPng(path);
    QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), f.stack.size() * f.stack.devicePixelRatio());
    // Drawn, not blank: more than a handful of colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 10, qPrintable(QString::number(colours.size())));
}

void PlotStackTest::aFailedSaveNamesTheFile()
{
    Fixture f;
    f.stack.AddPlot();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing/plots"));
    for (const bool png : {false, true}) {
        try {
            if (png)
                f.stack.ExportPng(path + ".png");
            else
                f.stack.ExportCsv(path + ".csv", false);
            QFAIL("no error");
        } catch (const platform::FileError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
        }
    }
}

QTEST_MAIN(PlotStackTest)
#include "tst_plotstack.moc"
