// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DrawnLine.h"
#include "SeriesStore.h"

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QLabel;
class QSplitter;

namespace scope {

class PlotRow;

// Plots stacked under one time axis, drawing the signals of a SeriesStore.
// The view follows the newest time over a window of seconds, or stands
// still while paused (the store goes on filling); zooming (the wheel) or
// panning (a drag) with the mouse pauses it until Follow. The cursor, which
// every legend row reads its value at, follows the mouse over a plot, and a
// click puts it there. Redraw() draws what is in view, decimated to the
// plots' width: the window calls it from a timer.
class PlotStack : public QWidget {
    Q_OBJECT

public:
    enum class TimeBase { Absolute, SinceStart };

    explicit PlotStack(const SeriesStore &store, QWidget *parent = nullptr);
    ~PlotStack() override;

    // Plots are counted from 0, top down.
    int AddPlot();
    void RemovePlot(int plot);
    int PlotCount() const;
    void AddSignal(int plot, int seriesId);
    void RemoveSignal(int plot, int seriesId);
    std::vector<int> SignalsOf(int plot) const;

    // The span followed; a paused view takes it at once, up to its end.
    void SetTimeWindow(double seconds);
    double TimeWindow() const;
    void SetPaused(bool paused);
    bool Paused() const;
    // Time of day, or seconds since startNs.
    void SetTimeBase(TimeBase base, std::int64_t startNs);
    TimeBase Base() const { return base; }
    // A fixed y range for a plot, or none to scale y to what is in view.
    void SetFixedY(int plot, std::optional<std::pair<double, double>> range);

    // The view's time range; setting it pauses, as panning does.
    void SetView(std::int64_t fromNs, std::int64_t toNs);
    std::int64_t ViewFromNs() const { return viewFromNs; }
    std::int64_t ViewToNs() const { return viewToNs; }
    void SetCursor(std::optional<std::int64_t> timeNs);
    std::optional<std::int64_t> Cursor() const { return cursorNs; }

    void Redraw();

    // Platform::FileError naming the file where it cannot be written.
    void ExportPng(const QString &path);
    void ExportCsv(const QString &path, bool inViewOnly) const;

    // What Redraw() last handed the plot for the series: x in the time
    // base's seconds, y the values, NaN where the line breaks.
    DrawnLine Drawn(int plot, int seriesId) const;
    // The x of a time in the time base's seconds.
    double X(std::int64_t timeNs) const;

signals:
    void PausedChanged(bool paused);
    // A signal taken off a plot from its legend (Delete).
    void SignalRemoved(int plot, int seriesId);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void ViewChangedByMouse(double fromX, double toX);
    void PointedAt(double x);
    void Dropped(PlotRow *row, int seriesId);
    void LabelPlots();
    std::int64_t OriginNs() const;
    std::int64_t TimeOf(double x) const;

    const SeriesStore &store;
    QPushButton *pause;
    QPushButton *follow;
    QDoubleSpinBox *window;
    QComboBox *timeBase;
    QSplitter *splitter;
    QLabel *emptyHint; // what to do, while there is no plot
    std::vector<PlotRow *> rows;

    bool paused = false;
    double windowSeconds = 10;
    TimeBase base = TimeBase::Absolute;
    std::optional<std::int64_t> startNs;
    std::int64_t viewFromNs = 0;
    std::int64_t viewToNs = 10'000'000'000;
    std::optional<std::int64_t> cursorNs;
};

} // namespace scope
