// SPDX-License-Identifier: GPL-3.0-or-later
#include "Figures.h"
#include "PlotStack.h"
#include "SeriesStore.h"
#include "Stats.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <chrono>
#include <cmath>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t Second = 1'000'000'000;
constexpr int Signals = 20;
constexpr int Rate = 1000; // points a second, each signal
constexpr int Plots = 4;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A signal's value at point i: a slow wave, noise and a counter's steps.
double Value(int signal, std::int64_t i)
{
    if (signal % 4 == 3)
        return double((i / 50) % 16);
    return std::sin(double(i) * 0.001 * (signal + 1)) * 100 + double((i * 7919 + signal) % 13);
}

struct Timings {
    std::vector<double> ours;
    std::vector<double> bare;
};

// Redraws of the stack at the given view, the window's timer's new points
// appended between them; and the bare loop: the same points, undecimated,
// through QPainter::drawPolyline into an image of the stack's size.
Timings Measure(scope::SeriesStore &store, scope::PlotStack &stack, const std::vector<int> &ids,
                std::int64_t &next, std::int64_t startNs, int redraws, bool wholeView)
{
    Timings timings;
    for (int r = 0; r < redraws; ++r) {
        // A 30 Hz timer: 33 new points of each signal between redraws.
        for (int k = 0; k < Rate / 30; ++k, ++next)
            for (int s = 0; s < Signals; ++s)
                store.Append(ids[std::size_t(s)], startNs + next * (Second / Rate), Value(s, next));
        if (wholeView)
            stack.SetView(*store.OldestNs(), *store.NewestNs());
        const auto start = Clock::now();
        stack.Redraw();
        stack.repaint();
        timings.ours.push_back(Milliseconds(Clock::now() - start));
    }
    QImage image(stack.size(), QImage::Format_ARGB32_Premultiplied);
    QPolygonF line;
    const int bareRounds = wholeView ? std::max(2, redraws / 20) : redraws;
    for (int r = 0; r < bareRounds; ++r) {
        const auto start = Clock::now();
        image.fill(Qt::white);
        QPainter painter(&image);
        const std::int64_t from = wholeView ? *store.OldestNs() : *store.NewestNs() - 10 * Second;
        const std::int64_t to = *store.NewestNs();
        const double xScale = double(image.width()) / double(to - from);
        for (int s = 0; s < Signals; ++s) {
            line.clear();
            for (const scope::PointSpan &span : store.Points(ids[std::size_t(s)], from, to))
                for (const scope::Point *p = span.begin; p != span.end; ++p)
                    line.push_back(QPointF(double(p->timeNs - from) * xScale,
                                           double(image.height()) / 2 - p->value));
            painter.drawPolyline(line);
        }
        timings.bare.push_back(Milliseconds(Clock::now() - start));
    }
    return timings;
}

} // namespace

std::vector<Figure> ScopePlots(const Settings &settings)
{
    // Ten minutes kept of 20 signals at 1,000 points a second; --quick
    // keeps one minute and redraws less.
    const int keptSeconds = settings.quick ? 60 : 600;
    const int redraws = settings.quick ? 30 : 300;
    scope::SeriesStore store(std::chrono::minutes(10));
    std::vector<int> ids;
    for (int s = 0; s < Signals; ++s) {
        scope::SeriesInfo info;
        info.frameId = std::uint32_t(0x100 + s / 2);
        info.message = QStringLiteral("Message%1").arg(s / 2);
        info.signal = QStringLiteral("Signal%1").arg(s);
        info.steps = s % 4 == 3;
        ids.push_back(store.Add(info));
    }
    const std::int64_t startNs = 1'702'720'000 * Second;
    std::int64_t next = 0;
    for (; next < std::int64_t(keptSeconds) * Rate; ++next)
        for (int s = 0; s < Signals; ++s)
            store.Append(ids[std::size_t(s)], startNs + next * (Second / Rate), Value(s, next));

    scope::PlotStack stack(store);
    stack.resize(1600, 1000);
    for (int p = 0; p < Plots; ++p)
        stack.AddPlot();
    for (int s = 0; s < Signals; ++s)
        stack.AddSignal(s % Plots, ids[std::size_t(s)]);
    stack.show();
    QApplication::processEvents();
    stack.Redraw();

    const Timings following = Measure(store, stack, ids, next, startNs, redraws, false);
    const Timings whole = Measure(store, stack, ids, next, startNs, redraws / 3, true);
    const std::size_t kept = [&] {
        std::size_t points = 0;
        for (const int id : ids)
            points += store.Count(id);
        return points;
    }();
    const QString offered = QStringLiteral("%1 signals x %2 points/s, %3 min kept (%4M points), %5 plots 1600x1000")
                                .arg(Signals).arg(Rate).arg(keptSeconds / 60).arg(double(kept) / 1e6, 0, 'f', 1)
                                .arg(Plots);
    const double megabytes = double(store.Bytes()) / (1024 * 1024);
    const double rawMegabytes = double(kept * sizeof(scope::Point)) / (1024 * 1024);
    return {
        Figure(QStringLiteral("Scope redraw, 10 s view, p50 (ms)"), Percentile(following.ours, 50),
               Percentile(following.bare, 50), QStringLiteral("ms"), QStringLiteral("-"), true,
               offered + QStringLiteral("; baseline: raw drawPolyline")),
        Figure(QStringLiteral("Scope redraw, 10 s view, p99 (ms)"), Percentile(following.ours, 99),
               Percentile(following.bare, 99), QStringLiteral("ms"), QStringLiteral("< 33 ms"), true, offered),
        Figure(QStringLiteral("Scope redraw, all kept in view, p50 (ms)"), Percentile(whole.ours, 50),
               Percentile(whole.bare, 50), QStringLiteral("ms"), QStringLiteral("-"), true, offered),
        Figure(QStringLiteral("Scope redraw, all kept in view, p99 (ms)"), Percentile(whole.ours, 99),
               Percentile(whole.bare, 99), QStringLiteral("ms"), QStringLiteral("< 33 ms"), true, offered),
        Figure(QStringLiteral("Scope memory for the kept points (MB)"), megabytes, rawMegabytes,
               QStringLiteral("MB"), QStringLiteral("< 1024 MB"), true,
               offered + QStringLiteral("; baseline: the points' own bytes")),
    };
}

} // namespace bench
