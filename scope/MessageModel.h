// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageTable.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QSortFilterProxyModel>
#include <functional>
#include <memory>
#include <utility>

namespace scope {

// The message tree: a row per channel and identifier, its decoded signals as
// child rows, over a MessageTable. Frames change the table only; Refresh,
// called a few times a second, inserts the new rows and tells the view of
// the rows that changed, so that the view never repaints per frame.
class MessageModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { ChannelColumn, IdColumn, MessageColumn, CountColumn, CycleColumn, DataColumn, ColumnCount };
    // What the view sorts message rows by: numbers where the column holds
    // them, so that 0x200 comes before 0x18FF0001 and 9 before 10.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit MessageModel(QObject *parent = nullptr);
    ~MessageModel() override;

    MessageTable &Table() { return *table; }
    const MessageTable &Table() const { return *table; }
    // Shows another table (a log that was read), in place of this one; the
    // ticks go.
    void Replace(std::unique_ptr<MessageTable> replacement);
    // New decoders for the channels: every message is looked up again and
    // the ticks go.
    void SetDecoders(const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1);
    void Refresh();

    // A signal row: its message's row and the signal's index in it.
    using SignalKey = std::pair<int, int>;
    bool IsTicked(SignalKey key) const { return ticked.contains(key); }
    // The message row and signal of a signal row's index; none for a message row.
    static std::optional<SignalKey> SignalOf(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // What a dragged signal row carries: the id of its series, which
    // seriesFor gives (making one where the signal is not plotted yet).
    void SetSeriesForDrag(std::function<int(int row, int signal)> seriesFor) { seriesForDrag = std::move(seriesFor); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A signal row was ticked or unticked.
    void PlotToggled(int row, int signal, bool on);

private:
    QVariant MessageData(const MessageState &state, int column, int role) const;
    QVariant SignalData(int row, int signal, int column, int role) const;

    std::unique_ptr<MessageTable> table;
    int shownRows = 0;
    std::vector<std::size_t> changed;
    QSet<SignalKey> ticked;
    std::function<int(int, int)> seriesForDrag;
};

// "0x123" for a standard identifier, "0x00000123" for an extended one.
QString IdText(std::uint32_t id, bool extended);
// "01 A2 FF", or "remote" for a remote frame.
QString DataText(const protocol::BusFrame &frame);
// The decimals of a signal's factor (0.1: 1, 0.125: 3, 2: 0); -1 for one
// of more than 8.
int ScaleDecimals(double factor);
// "12.5 km/h", "2 (Drive)" for a value-table name.
QString ValueText(const dbc::Signal &signal, const SignalState &state);
// Whether a measured cycle differs from the DBC's by more than 10 %.
bool CycleDiffers(double measuredMs, int dbcMs);

// The text field's filter: a message row stays when its identifier or name
// holds the text (or one of its signals' names does); a signal row when its
// name does or its message's row matches.
class MessageFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit MessageFilter(QObject *parent = nullptr);
    void SetText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool MessageMatches(int row) const;
    QString text;
};

} // namespace scope
