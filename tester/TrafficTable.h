// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "TrafficRun.h"

#include <QAbstractTableModel>
#include <vector>

class QTableView;

namespace tester {

// A channel's traffic table: at most 1000 raw records, each shown as one row
// whose texts are made only when the row is painted.
class TrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int MaxRows = int(TableRows);
    static constexpr int ColumnCount = 7;

    using QAbstractTableModel::QAbstractTableModel;

    // Lists the records of the runs in order. A table of 1000 rows is emptied
    // before the next row, so the rows end as if each record had been added
    // one by one, at the cost of one insertion of at most 1000 rows however
    // many records arrive.
    void Append(const TrafficRun *runs, std::size_t runCount);
    void Append(const TrafficRun &run) { Append(&run, 1); }
    void Clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        protocol::TCanFrame record;
        Direction direction;
    };
    void Keep(const TrafficRun *runs, std::size_t runCount, std::size_t skip);

    std::vector<Row> rows;
};

// Gives a list view the look of the traffic tables: the model, grid lines,
// the green background, fixed column widths and compact rows.
void SetUpTrafficTable(QTableView *view, TrafficModel *model);

} // namespace tester
