// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcDatabase.h"
#include "FrameEncoder.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scope {

// One row of the transmit list: a message of a channel's DBC, its period
// and the values given to its signals (a signal not given takes its start
// value), started and stopped on its own.
struct TransmitRow {
    int id = 0; // the sender's name for it, kept while rows come and go
    int channel = 0;
    std::string message;
    int periodMs = 100;
    std::map<std::string, std::string> values;
    bool running = false;
};

// The transmit list as a tree: a row per message to send (Channel, Message,
// Period, Sent, Send), its signals as child rows (name, value), every cell
// edited in place. A value the signal cannot hold is refused at its cell
// (Refused), and the row keeps what it had.
class TransmitModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { ChannelColumn, MessageColumn, PeriodColumn, SentColumn, SendColumn, ColumnCount };
    // Child rows: the signal's name under Message, its value under Period.
    static constexpr int SignalNameColumn = MessageColumn;
    static constexpr int ValueColumn = PeriodColumn;

    // database gives the DBC of a channel, or null.
    explicit TransmitModel(std::function<const dbc::Database *(int channel)> database, QObject *parent = nullptr);

    // A row of the channel's first message; false where the channel has no
    // DBC.
    bool AddRow(int channel);
    void RemoveRow(int row);
    int RowCount() const { return int(rows.size()); }
    const TransmitRow &Row(int row) const { return rows[std::size_t(row)]; }
    // The row's message in its channel's DBC, or null.
    const dbc::Message *MessageOf(int row) const;
    // The messages of the row's channel's DBC, in the file's order.
    QStringList MessageNames(int row) const;
    // The frame the row sends; throws dbc::EncodeError, also for a CAN FD
    // message, which the gateway cannot carry.
    dbc::EncodedFrame Frame(int row) const;
    // Every row stopped (the connection went).
    void StopAll();
    void SetSent(int row, std::uint64_t sent);
    // The DBC files changed: rows whose message is gone stop.
    void DatabasesChanged();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A row was ticked to send or unticked, or what it sends changed while
    // it sends.
    void RowStarted(int row);
    void RowStopped(int row);
    void RowChanged(int row);
    // A value refused at its cell, and why: "signal Speed: 7000 lies
    // outside its range 0 .. 6553.5".
    void Refused(const QModelIndex &index, const QString &reason);

private:
    const dbc::Signal *SignalOf(const QModelIndex &index) const;
    bool SetMessage(int row, const std::string &name);
    void Edited(int row);

    std::function<const dbc::Database *(int)> database;
    std::vector<TransmitRow> rows;
    std::vector<std::uint64_t> sent;
    int nextId = 1;
};

// The editors of the transmit list: the channels and the DBC's message
// names in lists, the period in a box, a value-table signal's names in an
// editable list.
class TransmitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TransmitDelegate(const TransmitModel &model, QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const TransmitModel &model;
};

} // namespace scope
