// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotRow.h"

#include "Decimation.h"
#include "PhysicalValue.h"
#include "SignalMime.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace scope {
namespace {

// Colours told apart on a white plot, and by most colour-blind readers.
const QColor Palette[] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
    QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
    QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf),
};

} // namespace

// Shows a set of series in one plot and keeps the legend in step with it: an entry and its legend
// row share an index, which Add, Remove, Draw and the Delete key rely on. The time range, origin
// and cursor come in through Draw, which does the decimating, scaling and painting. What the user
// does with the mouse, a drop or Delete goes out as signals, and the owner decides what changes.
PlotRow::PlotRow(const SeriesStore &store, QWidget *parent)
    : QWidget(parent), store(store), plot(new QCustomPlot(this)), legend(new QListWidget(this)),
      fixedY(new QCheckBox(tr("Fixed y"), this)), lowY(new QDoubleSpinBox(this)), highY(new QDoubleSpinBox(this))
{
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The mouse pans and zooms time only; y is set by Draw, from the values in view or the fixed
    // bounds.
    plot->axisRect()->setRangeDrag(Qt::Horizontal);
    plot->axisRect()->setRangeZoom(Qt::Horizontal);
    plot->setMinimumHeight(120);
    plot->setAcceptDrops(true);
    // Qt sends drags to the child widget under the mouse, so the row sees them only by filtering
    // that child's events.
    plot->installEventFilter(this);
    cursorLine = new QCPItemStraightLine(plot);
    cursorLine->setPen(QPen(Qt::black, 1, Qt::DashLine));
    cursorLine->setVisible(false);
    // Ranges set here come back through rangeChanged too: only the mouse's count.
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this](const QCPRange &range) {
        if (!settingRange)
            emit RangeChangedByMouse(range.lower, range.upper);
    });
    connect(plot, &QCustomPlot::mousePress, this, [this](QMouseEvent *event) { pressedAt = event->position().toPoint(); });
    // The cursor follows the mouse over the plot (QCustomPlot tracks it);
    // with a button held the mouse pans instead.
    connect(plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent *event) {
        if (event->buttons() == Qt::NoButton)
            emit Pointed(plot->xAxis->pixelToCoord(event->position().x()));
    });
    connect(plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent *event) {
        const QPoint at = event->position().toPoint();
        // A release counts as a click when |dx| + |dy| from the press is below 4 pixels: a slip of
        // (2, 1) still points, while (3, 1) is taken as a drag.
        if (event->button() == Qt::LeftButton && (at - pressedAt).manhattanLength() < 4)
            emit Pointed(plot->xAxis->pixelToCoord(at.x()));
    });

    legend->setAcceptDrops(true);
    // Drags over a list widget arrive at its viewport and key presses at the list itself, so both
    // are filtered.
    legend->viewport()->installEventFilter(this);
    legend->installEventFilter(this);
    // Rows wrap rather than scroll sideways: a value at the cursor can be long.
    legend->setWordWrap(true);
    legend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legend->setMaximumWidth(300);
    for (QDoubleSpinBox *box : {lowY, highY}) {
        box->setRange(-1e15, 1e15);
        box->setDecimals(3);
        box->setEnabled(false);
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { FixedYToggled(); });
    }
    // The lower box keeps its default of 0, so a fixed range starts out as 0 to 100.
    highY->setValue(100);
    connect(fixedY, &QCheckBox::toggled, this, [this] { FixedYToggled(); });

    auto *side = new QVBoxLayout;
    side->addWidget(legend, 1);
    side->addWidget(fixedY);
    auto *range = new QFormLayout;
    range->addRow(tr("Highest"), highY);
    range->addRow(tr("Lowest"), lowY);
    side->addLayout(range);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot, 1);
    layout->addLayout(side);
    SetNumber(1);
}

void PlotRow::SetNumber(int number)
{
    plot->setAccessibleName(tr("Plot %1").arg(number));
    legend->setAccessibleName(tr("Legend of plot %1").arg(number));
    fixedY->setAccessibleName(tr("Fixed y range of plot %1").arg(number));
    lowY->setAccessibleName(tr("Lowest y of plot %1").arg(number));
    highY->setAccessibleName(tr("Highest y of plot %1").arg(number));
}

// A series already in the plot is left alone, so a repeated call adds no second graph or legend
// row. The new graph stays empty until the next Draw.
void PlotRow::Add(int seriesId)
{
    for (const Entry &entry : entries)
        if (entry.id == seriesId)
            return;
    // The counter is not turned back by Remove, so the colours simply go round: the eleventh
    // series added takes the first colour again.
    const QColor colour = Palette[colours++ % std::size(Palette)];
    QCPGraph *graph = plot->addGraph();
    // A cosmetic pen of one pixel, not smoothed: the raster engine's fast
    // path. A wider pen goes through the stroker and costs thirty times as
    // much; smoothing doubles the time of a view of minutes, whose columns
    // are tall lines from their lowest value to their highest.
    graph->setPen(QPen(colour, 0));
    graph->setLineStyle(QCPGraph::lsLine);
    graph->setAntialiased(false);
    entries.push_back({seriesId, graph, {}});
    auto *row = new QListWidgetItem(legend);
    row->setData(Qt::DecorationRole, colour);
    row->setText(LegendText(entries.back(), std::nullopt));
}

void PlotRow::Remove(int seriesId)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == seriesId) {
            // The plot owns the graph and deletes it here, while takeItem only detaches the legend
            // row and leaves deleting it to the caller. The entry has to go as well, or the next
            // Draw would use a dangling graph pointer and the legend indices would no longer
            // match.
            plot->removeGraph(entries[i].graph);
            delete legend->takeItem(int(i));
            entries.erase(entries.begin() + std::ptrdiff_t(i));
            plot->replot();
            return;
        }
}

std::vector<int> PlotRow::Ids() const
{
    std::vector<int> ids;
    for (const Entry &entry : entries)
        ids.push_back(entry.id);
    return ids;
}

void PlotRow::SetFixedY(std::optional<std::pair<double, double>> range)
{
    // With their signals blocked the three controls do not each call FixedYToggled; it is called
    // once at the end instead. Without a range the boxes keep their numbers, ready for the next
    // time y is fixed.
    const QSignalBlocker blockLow(lowY), blockHigh(highY), blockFixed(fixedY);
    fixedY->setChecked(range.has_value());
    if (range) {
        lowY->setValue(range->first);
        highY->setValue(range->second);
    }
    FixedYToggled();
}

// Changes only whether the boxes can be edited. The checkbox and the bounds take effect when Draw
// next reads them.
void PlotRow::FixedYToggled()
{
    lowY->setEnabled(fixedY->isChecked());
    highY->setEnabled(fixedY->isChecked());
}

void PlotRow::SetTimeAxis(bool timeOfDay, bool showLabels)
{
    if (timeOfDay) {
        // The date ticker reads x as seconds since the epoch, so this choice has to go with an
        // originNs of 0 in Draw, which is what PlotStack::OriginNs gives for the absolute time
        // base.
        QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
        ticker->setDateTimeFormat(QStringLiteral("HH:mm:ss.zzz"));
        plot->xAxis->setTicker(ticker);
    } else {
        plot->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
    plot->xAxis->setTickLabels(showLabels);
}

// Takes each series through decimation and MakeDrawnLine into its graph, gathering the lowest and
// highest value in view on the way. The axes, the cursor and the legend follow, and a single
// replot at the end shows it all together.
void PlotRow::Draw(std::int64_t fromNs, std::int64_t toNs, std::int64_t originNs, std::optional<std::int64_t> cursorNs)
{
    // Columns by the widget's width, not the axis rectangle's: that one
    // changes with the tick labels' widths, and every change of the columns
    // decimates the whole view anew.
    const std::int64_t columnNs = ColumnNs(fromNs, toNs, plot->width());
    const double fromX = double(fromNs - originNs) * 1e-9;
    const double toX = double(toNs - originNs) * 1e-9;
    // Steps are held up to the newest time of the whole store, so a signal that has gone quiet
    // still reaches as far as the others. With an empty store they are held to the end of the
    // view.
    const std::int64_t newestNs = store.NewestNs().value_or(toNs);
    // Starting at plus and minus infinity, low stays above high if no finite value is in view, and
    // y then falls back on 0 to 1.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (Entry &entry : entries) {
        if (!store.Has(entry.id)) {
            // A series gone from the store keeps its entry and its legend row, so the indices
            // still match; only its curve is emptied.
            entry.graph->data()->clear();
            continue;
        }
        const std::vector<Point> &points = entry.decimated.Update(store, entry.id, fromNs, toNs, columnNs);
        const DrawnLine line = MakeDrawnLine(points, store.Info(entry.id).steps, originNs, newestNs);
        // The last argument tells QCustomPlot that x is already in ascending order, so it does not
        // sort. The points must therefore come in time order.
        entry.graph->setData(line.x, line.y, true);
        // The neighbours just outside the view are drawn, so that lines run to the edges, but they
        // do not count for the y range; nor do the NaN breaks.
        for (qsizetype i = 0; i < line.x.size(); ++i)
            if (line.x[i] >= fromX && line.x[i] <= toX && std::isfinite(line.y[i])) {
                low = std::min(low, line.y[i]);
                high = std::max(high, line.y[i]);
            }
    }
    // Without the flag each redraw would emit RangeChangedByMouse, and PlotStack would pause the
    // view.
    settingRange = true;
    plot->xAxis->setRange(fromX, toX);
    settingRange = false;
    if (fixedY->isChecked()) {
        plot->yAxis->setRange(lowY->value(), highY->value());
    } else if (low > high) {
        plot->yAxis->setRange(0, 1);
    } else {
        // A flat line sits in the middle; otherwise 5 % to spare each side.
        const double margin = high > low ? (high - low) * 0.05 : std::max(std::abs(low) * 0.05, 0.5);
        // Values from 10 to 30 give a margin of 1 and a range of 9 to 31. A flat 100 gives 95 to
        // 105, and a flat 0 gives -0.5 to 0.5, so the range is never empty there.
        plot->yAxis->setRange(low - margin, high + margin);
    }
    cursorLine->setVisible(cursorNs.has_value());
    if (cursorNs) {
        const double x = double(*cursorNs - originNs) * 1e-9;
        // The item is a line without ends through two points, so any two different y values at the
        // same x make it vertical over the full height.
        cursorLine->point1->setCoords(x, 0);
        cursorLine->point2->setCoords(x, 1);
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        legend->item(int(i))->setText(LegendText(entries[i], cursorNs));
    plot->replot();
}

// Reads back what the graph holds, that is the state of the last Draw. A series just added, or not
// in this plot, gives an empty line.
DrawnLine PlotRow::Drawn(int seriesId) const
{
    DrawnLine line;
    for (const Entry &entry : entries)
        if (entry.id == seriesId)
            for (auto it = entry.graph->data()->constBegin(); it != entry.graph->data()->constEnd(); ++it) {
                line.x.push_back(it->key);
                line.y.push_back(it->value);
            }
    return line;
}

QString PlotRow::LegendText(const Entry &entry, std::optional<std::int64_t> cursorNs) const
{
    // Checked first because the entry can outlive its series in the store.
    if (!store.Has(entry.id))
        return tr("(signal removed)");
    const SeriesInfo &info = store.Info(entry.id);
    const QString name = QStringLiteral("%1 %2.%3").arg(info.ChannelName(), info.message, info.signal);
    if (!cursorNs)
        return info.unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, info.unit);
    const std::optional<Point> point = store.At(entry.id, *cursorNs);
    if (!point)
        return tr("%1: no value yet").arg(name);
    if (IsGap(*point))
        return tr("%1: not in the frame").arg(name);
    // A label defined for the value replaces both the number and the unit.
    if (const std::string *label = info.Label(point->value))
        return QStringLiteral("%1: %2").arg(name, QString::fromStdString(*label));
    const QString value = QString::fromStdString(dbc::FormatNumber(point->value));
    return info.unit.isEmpty() ? QStringLiteral("%1: %2").arg(name, value)
                               : QStringLiteral("%1: %2 %3").arg(name, value, info.unit);
}

// Returning true keeps the event from the watched widget; false lets it be handled as usual, as
// for other keys and for drags that carry no series.
bool PlotRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == legend && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = legend->currentRow();
        // The current row is -1 when there is none. Nothing is removed here: PlotStack answers the
        // signal by calling Remove.
        if (key->key() == Qt::Key_Delete && row >= 0 && row < int(entries.size())) {
            emit RemoveRequested(entries[std::size_t(row)].id);
            return true;
        }
        return false;
    }
    if (watched != plot && watched != legend->viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!SeriesFromMimeData(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const std::optional<int> id = SeriesFromMimeData(drop->mimeData());
        if (!id)
            return false;
        drop->acceptProposedAction();
        emit SeriesDropped(*id);
        return true;
    }
    default:
        return false;
    }
}

} // namespace scope
