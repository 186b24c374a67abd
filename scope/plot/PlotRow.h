// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DecimatedSeries.h"
#include "DrawnLine.h"
#include "SeriesStore.h"

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QDoubleSpinBox;
class QListWidget;

namespace scope {

// One plot of the stack: its signals drawn through QCustomPlot, a legend
// beside it that is a list widget (so that assistive technology reads its
// rows), and its y range, scaled to what is in view or fixed.
class PlotRow : public QWidget {
    Q_OBJECT

public:
    explicit PlotRow(const SeriesStore &store, QWidget *parent = nullptr);

    // Names its controls "... of plot N" (N from 1).
    void SetNumber(int number);
    void Add(int seriesId);
    void Remove(int seriesId);
    std::vector<int> Ids() const;
    void SetFixedY(std::optional<std::pair<double, double>> range);
    void SetTimeAxis(bool timeOfDay, bool showLabels);

    // Draws fromNs..toNs, x in seconds after originNs, and the cursor and
    // each legend row's value at cursorNs.
    void Draw(std::int64_t fromNs, std::int64_t toNs, std::int64_t originNs, std::optional<std::int64_t> cursorNs);
    DrawnLine Drawn(int seriesId) const;
    QCustomPlot *Plot() const { return plot; }

signals:
    void RangeChangedByMouse(double fromX, double toX);
    // The mouse over the plot, or a click, at x.
    void Pointed(double x);
    void SeriesDropped(int seriesId);
    void RemoveRequested(int seriesId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        int id;
        QCPGraph *graph;
        DecimatedSeries decimated;
    };
    QString LegendText(const Entry &entry, std::optional<std::int64_t> cursorNs) const;
    void FixedYToggled();

    const SeriesStore &store;
    QCustomPlot *plot;
    QCPItemStraightLine *cursorLine;
    QListWidget *legend;
    QCheckBox *fixedY;
    QDoubleSpinBox *lowY;
    QDoubleSpinBox *highY;
    std::vector<Entry> entries;
    int colours = 0;
    bool settingRange = false;
    QPoint pressedAt;
};

} // namespace scope
