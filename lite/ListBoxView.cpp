// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListBoxView.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>

namespace lite {

ListBoxView::ListBoxView(QWidget *parent) : QListView(parent)
{
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar counts lines, not pixels.
    setVerticalScrollMode(ScrollPerItem);
}

int ListBoxView::LineHeight() const { return fontMetrics().height(); }

int ListBoxView::RowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int ListBoxView::TopRow() const { return verticalScrollBar()->value(); }

int ListBoxView::WholeLines() const { return qMax(1, viewport()->height() / LineHeight()); }

QModelIndex ListBoxView::Row(int row) const
{
    return row >= 0 && row < RowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QRect ListBoxView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    return {0, (index.row() - TopRow()) * LineHeight(), viewport()->width(), LineHeight()};
}

void ListBoxView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // Rows may have come since the last layout; the range must reach them.
    updateGeometries();
    const int row = index.row();
    const int top = TopRow();
    switch (hint) {
    case PositionAtTop:
        verticalScrollBar()->setValue(row);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(row - WholeLines() + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(row - WholeLines() / 2);
        break;
    case EnsureVisible:
        if (row < top)
            verticalScrollBar()->setValue(row);
        else if (row >= top + WholeLines())
            verticalScrollBar()->setValue(row - WholeLines() + 1);
        break;
    }
}

QModelIndex ListBoxView::indexAt(const QPoint &point) const
{
    if (point.y() < 0)
        return {};
    return Row(TopRow() + point.y() / LineHeight());
}

QModelIndex ListBoxView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int last = RowCount() - 1;
    if (last < 0)
        return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MovePageUp:
        row = current - WholeLines();
        break;
    case MovePageDown:
        row = current + WholeLines();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = last;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return Row(qBound(0, row, last));
}

int ListBoxView::horizontalOffset() const { return 0; }

int ListBoxView::verticalOffset() const { return TopRow() * LineHeight(); }

bool ListBoxView::isIndexHidden(const QModelIndex &) const { return false; }

void ListBoxView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int last = RowCount() - 1;
    if (last < 0)
        return;
    const QRect lines = rect.normalized();
    const int first = qBound(0, TopRow() + lines.top() / LineHeight(), last);
    const int end = qBound(0, TopRow() + lines.bottom() / LineHeight(), last);
    selectionModel()->select(QItemSelection(Row(first), Row(end)), command);
}

QRegion ListBoxView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int top = TopRow();
    const int bottom = top + WholeLines();
    for (const QItemSelectionRange &range : selection) {
        const int first = qMax(range.top(), top);
        const int last = qMin(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * LineHeight(), viewport()->width(),
                            (last - first + 1) * LineHeight());
    }
    return region;
}

void ListBoxView::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(WholeLines());
    bar->setRange(0, qMax(0, RowCount() - WholeLines()));
    QAbstractItemView::updateGeometries();
}

void ListBoxView::scrollContentsBy(int, int dy)
{
    viewport()->scroll(0, dy * LineHeight());
}

// QListView's versions of what follows lay out or look up every row; the
// item view's own do not.

void ListBoxView::doItemsLayout() { QAbstractItemView::doItemsLayout(); }

void ListBoxView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
}

void ListBoxView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void ListBoxView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void ListBoxView::selectionChanged(const QItemSelection &selected,
                                   const QItemSelection &deselected)
{
    if (QAccessible::isActive() && !selected.isEmpty()) {
        QAccessibleEvent event(this, QAccessible::SelectionAdd);
        event.setChild(selected.first().top());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void ListBoxView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int top = TopRow();
    const int last = qMin(RowCount() - 1, top + WholeLines());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = top; row <= last; ++row) {
        const QModelIndex index = Row(row);
        option.rect = visualRect(index);
        option.state = QStyle::State_Enabled;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (hasFocus() && index == currentIndex())
            option.state |= QStyle::State_HasFocus;
        if (isActiveWindow())
            option.state |= QStyle::State_Active;
        itemDelegate()->paint(&painter, option, index);
    }
}

} // namespace lite
