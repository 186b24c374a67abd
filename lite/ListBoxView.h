// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

namespace lite {

// The view of a list box: one line per row, all lines as high as the font,
// scrolled line by line. Every operation looks only at the lines in sight,
// so a list of a million lines costs no more per change than one of ten.
// It is a list view to the rest of the system (screen readers find its
// lines as a list's items), but none of QListView's own layout runs: that
// visits every row at each change.
class ListBoxView : public QListView {
    Q_OBJECT
public:
    explicit ListBoxView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void doItemsLayout() override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;

private:
    int LineHeight() const;
    int RowCount() const;
    int TopRow() const;
    // Lines that fit the viewport whole; at least one.
    int WholeLines() const;
    QModelIndex Row(int row) const;
};

} // namespace lite
