// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotStack.h"

#include "FileSave.h"
#include "PlotRow.h"
#include "SeriesCsv.h"
#include "SignalMime.h"

#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace scope {

// Holds the time range, origin and cursor that the rows share, and hands them to every row in
// Redraw. While following, Redraw first moves the range to the newest time; while paused it draws
// the stored range, so whoever sets a range must pause before redrawing. The rows report mouse
// actions and drops by signals, and the handlers here change the shared state and redraw the whole
// stack. Setters write back to the controls with signals blocked, so a control and its setter do
// not call each other in turn.
PlotStack::PlotStack(const SeriesStore &store, QWidget *parent)
    : QWidget(parent), store(store), pause(new QPushButton(tr("Pause"), this)),
      follow(new QPushButton(tr("Follow"), this)), window(new QDoubleSpinBox(this)), timeBase(new QComboBox(this)),
      splitter(new QSplitter(Qt::Vertical, this)),
      emptyHint(new QLabel(tr("Tick a signal in the tree, or drag it here, to plot it."), this))
{
    emptyHint->setObjectName(QStringLiteral("EmptyHint"));
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setEnabled(false);
    pause->setCheckable(true);
    pause->setAccessibleName(tr("Pause the plots"));
    follow->setAccessibleName(tr("Follow the newest time"));
    follow->setEnabled(false);
    window->setRange(0.1, 24 * 3600);
    window->setDecimals(1);
    window->setSuffix(tr(" s"));
    window->setValue(windowSeconds);
    window->setAccessibleName(tr("Time window in seconds"));
    timeBase->addItems({tr("Time of day"), tr("Time since the start")});
    timeBase->setAccessibleName(tr("Time axis"));
    splitter->setChildrenCollapsible(false);
    setAcceptDrops(true);

    // Connected only after the controls have their first values, so that filling them in does not
    // run the setters.
    connect(pause, &QPushButton::toggled, this, [this](bool checked) { SetPaused(checked); });
    connect(follow, &QPushButton::clicked, this, [this] { SetPaused(false); });
    connect(window, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double seconds) {
        SetTimeWindow(seconds);
    });
    connect(timeBase, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // A start set earlier is kept; otherwise the oldest time in the store is used, or 0 if it
        // is empty.
        SetTimeBase(index == 0 ? TimeBase::Absolute : TimeBase::SinceStart,
                    startNs.value_or(this->store.OldestNs().value_or(0)));
    });

    auto *windowLabel = new QLabel(tr("&Window"), this);
    windowLabel->setBuddy(window);
    auto *bar = new QHBoxLayout;
    bar->addWidget(pause);
    bar->addWidget(follow);
    bar->addSpacing(12);
    bar->addWidget(windowLabel);
    bar->addWidget(window);
    bar->addWidget(timeBase);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(emptyHint, 1);
    splitter->hide();
}

PlotStack::~PlotStack() = default;

int PlotStack::AddPlot()
{
    auto *row = new PlotRow(store, splitter);
    splitter->addWidget(row);
    rows.push_back(row);
    connect(row, &PlotRow::RangeChangedByMouse, this, &PlotStack::ViewChangedByMouse);
    connect(row, &PlotRow::Pointed, this, &PlotStack::PointedAt);
    connect(row, &PlotRow::SeriesDropped, this, [this, row](int id) { Dropped(row, id); });
    connect(row, &PlotRow::RemoveRequested, this, [this, row](int id) {
        // The row is captured, not its index, because RemovePlot shifts the indices of the rows
        // below. The index is looked up when the signal arrives.
        const int plot = int(std::find(rows.begin(), rows.end(), row) - rows.begin());
        RemoveSignal(plot, id);
        emit SignalRemoved(plot, id);
    });
    LabelPlots();
    return int(rows.size()) - 1;
}

void PlotStack::RemovePlot(int plot)
{
    if (plot < 0 || plot >= PlotCount())
        return;
    // Deleting the row also takes it out of the splitter and ends its connections. Its pointer
    // must leave the list before LabelPlots goes through the rows.
    delete rows[std::size_t(plot)];
    rows.erase(rows.begin() + plot);
    LabelPlots();
}

int PlotStack::PlotCount() const
{
    return int(rows.size());
}

// An index out of range or a series the store does not have is ignored. The curve appears with the
// next Redraw.
void PlotStack::AddSignal(int plot, int seriesId)
{
    if (plot >= 0 && plot < PlotCount() && store.Has(seriesId))
        rows[std::size_t(plot)]->Add(seriesId);
}

void PlotStack::RemoveSignal(int plot, int seriesId)
{
    if (plot >= 0 && plot < PlotCount())
        rows[std::size_t(plot)]->Remove(seriesId);
}

std::vector<int> PlotStack::SignalsOf(int plot) const
{
    return plot >= 0 && plot < PlotCount() ? rows[std::size_t(plot)]->Ids() : std::vector<int>();
}

void PlotStack::SetTimeWindow(double seconds)
{
    windowSeconds = seconds;
    {
        const QSignalBlocker block(window);
        window->setValue(seconds);
    }
    // A view standing still (a log looked at whole, a pause) takes the new
    // span too, ending where it ends; a following one takes it as it redraws.
    if (paused) {
        // A view ending at 60 s with a new span of 10 s becomes 50 s to 60 s.
        viewFromNs = viewToNs - std::int64_t(std::llround(seconds * 1e9));
        Redraw();
    }
}

double PlotStack::TimeWindow() const
{
    return windowSeconds;
}

void PlotStack::SetPaused(bool pausing)
{
    {
        const QSignalBlocker block(pause);
        pause->setChecked(pausing);
    }
    follow->setEnabled(pausing);
    // The controls are brought in step even when the state stays the same, but PausedChanged is
    // emitted only for a real change. Resuming redraws at once; pausing leaves that to the caller,
    // who may have a new range to show.
    if (pausing == paused)
        return;
    paused = pausing;
    emit PausedChanged(paused);
    if (!paused)
        Redraw();
}

bool PlotStack::Paused() const
{
    return paused;
}

void PlotStack::SetTimeBase(TimeBase timeBaseChosen, std::int64_t start)
{
    base = timeBaseChosen;
    startNs = start;
    {
        const QSignalBlocker block(timeBase);
        timeBase->setCurrentIndex(base == TimeBase::Absolute ? 0 : 1);
    }
    // The tickers have to change together with the origin: LabelPlots sets the one, and Redraw
    // computes every x anew from the other.
    LabelPlots();
    Redraw();
}

void PlotStack::SetFixedY(int plot, std::optional<std::pair<double, double>> range)
{
    if (plot >= 0 && plot < PlotCount())
        rows[std::size_t(plot)]->SetFixedY(range);
}

void PlotStack::SetView(std::int64_t fromNs, std::int64_t toNs)
{
    viewFromNs = fromNs;
    // Keeps the range at least 1 ns wide, even if the ends are equal or swapped.
    viewToNs = std::max(toNs, fromNs + 1);
    // Pausing has to come before the redraw, which would otherwise replace this range with the
    // newest window.
    SetPaused(true);
    Redraw();
}

void PlotStack::SetCursor(std::optional<std::int64_t> timeNs)
{
    cursorNs = timeNs;
    Redraw();
}

void PlotStack::Redraw()
{
    if (!paused) {
        // With an empty store the range stays as it was, at first 0 to 10 s.
        if (const std::optional<std::int64_t> newest = store.NewestNs()) {
            viewToNs = *newest;
            viewFromNs = viewToNs - std::int64_t(std::llround(windowSeconds * 1e9));
        }
    }
    for (PlotRow *row : rows)
        row->Draw(viewFromNs, viewToNs, OriginNs(), cursorNs);
}

void PlotStack::ViewChangedByMouse(double fromX, double toX)
{
    viewFromNs = TimeOf(fromX);
    viewToNs = std::max(TimeOf(toX), viewFromNs + 1);
    SetPaused(true);
    // Redraws every row, so panning or zooming one plot moves them all.
    Redraw();
}

void PlotStack::PointedAt(double x)
{
    SetCursor(TimeOf(x));
}

void PlotStack::Dropped(PlotRow *row, int seriesId)
{
    const auto it = std::find(rows.begin(), rows.end(), row);
    if (it != rows.end())
        AddSignal(int(it - rows.begin()), seriesId);
    Redraw();
}

void PlotStack::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers the drop only if the drag was accepted on entering.
    if (SeriesFromMimeData(event->mimeData()))
        event->acceptProposedAction();
}

void PlotStack::dropEvent(QDropEvent *event)
{
    // Dropped beside the plots: a plot of its own.
    const std::optional<int> id = SeriesFromMimeData(event->mimeData());
    if (!id)
        return;
    event->acceptProposedAction();
    AddSignal(AddPlot(), *id);
    Redraw();
}

void PlotStack::LabelPlots()
{
    splitter->setVisible(!rows.empty());
    emptyHint->setVisible(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->SetNumber(int(i) + 1);
        // Only the bottom plot shows time labels, as all share one axis. The last row changes when
        // plots are added or removed, so both have to end up here.
        rows[i]->SetTimeAxis(base == TimeBase::Absolute, i + 1 == rows.size());
    }
}

std::int64_t PlotStack::OriginNs() const
{
    return base == TimeBase::Absolute ? 0 : startNs.value_or(0);
}

double PlotStack::X(std::int64_t timeNs) const
{
    return double(timeNs - OriginNs()) * 1e-9;
}

std::int64_t PlotStack::TimeOf(double x) const
{
    // With an origin of 5 s, an x of 2.5 gives 7,500,000,000 ns. Rounding to the nearest matters
    // because x is a double and may lie just below the whole nanosecond.
    return OriginNs() + std::int64_t(std::llround(x * 1e9));
}

DrawnLine PlotStack::Drawn(int plot, int seriesId) const
{
    return plot >= 0 && plot < PlotCount() ? rows[std::size_t(plot)]->Drawn(seriesId) : DrawnLine();
}

void PlotStack::ExportPng(const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is of the whole widget, controls included. It is encoded in memory first, so a
    // failure there leaves the file untouched.
    if (!grab().toImage().save(&buffer, "PNG"))
        throw platform::FileError(QStringLiteral("cannot write %1: the image could not be encoded").arg(path));
    platform::SaveFile(path, bytes);
}

void PlotStack::ExportCsv(const QString &path, bool inViewOnly) const
{
    std::vector<int> ids;
    // A series shown in several plots is exported once, in the order of its first appearance from
    // the top.
    for (const PlotRow *row : rows)
        for (const int id : row->Ids())
            if (store.Has(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
    // Without the limit to the view, the range spans all times the type can hold.
    const std::int64_t from = inViewOnly ? viewFromNs : std::numeric_limits<std::int64_t>::min();
    const std::int64_t to = inViewOnly ? viewToNs : std::numeric_limits<std::int64_t>::max();
    platform::SaveFile(path, QByteArray::fromStdString(SeriesCsv(store, ids, from, to)));
}

} // namespace scope
