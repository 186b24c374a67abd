// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransmitModel.h"

#include "MessageModel.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QSpinBox>

namespace scope {
namespace {

// A transmit row's internal id is 0; a signal row's is its row + 1.
constexpr quintptr TopRow = 0;
constexpr int LongestPeriodMs = 3600 * 1000;

} // namespace

TransmitModel::TransmitModel(std::function<const dbc::Database *(int)> databaseOf, QObject *parent)
    : QAbstractItemModel(parent), database(std::move(databaseOf))
{
}

const dbc::Message *TransmitModel::MessageOf(int row) const
{
    const dbc::Database *file = database(rows[std::size_t(row)].channel);
    return file ? file->Find(rows[std::size_t(row)].message) : nullptr;
}

dbc::EncodedFrame TransmitModel::Frame(int row) const
{
    const dbc::Message *message = MessageOf(row);
    if (!message)
        throw dbc::EncodeError("no DBC of can" + std::to_string(rows[std::size_t(row)].channel) + " has a message "
                               + rows[std::size_t(row)].message);
    if (message->fd)
        throw dbc::EncodeError(message->name + " is a CAN FD message, and the gateway carries classic CAN frames only");
    return dbc::Encode(*message, rows[std::size_t(row)].values);
}

bool TransmitModel::AddRow(int channel)
{
    const dbc::Database *file = database(channel);
    const dbc::Message *first = nullptr;
    if (file)
        for (const dbc::Message &message : file->messages)
            if (!message.independent) {
                first = &message;
                break;
            }
    if (!first)
        return false;
    TransmitRow row;
    row.id = nextId++;
    row.channel = channel;
    row.message = first->name;
    if (first->cycleTime && *first->cycleTime > 0)
        row.periodMs = *first->cycleTime;
    beginInsertRows({}, int(rows.size()), int(rows.size()));
    rows.push_back(std::move(row));
    sent.push_back(0);
    endInsertRows();
    return true;
}

void TransmitModel::RemoveRow(int row)
{
    if (rows[std::size_t(row)].running)
        emit RowStopped(row);
    beginRemoveRows({}, row, row);
    rows.erase(rows.begin() + row);
    sent.erase(sent.begin() + row);
    endRemoveRows();
}

QStringList TransmitModel::MessageNames(int row) const
{
    QStringList names;
    if (const dbc::Database *file = database(rows[std::size_t(row)].channel))
        for (const dbc::Message &message : file->messages)
            if (!message.independent)
                names << QString::fromStdString(message.name);
    return names;
}

void TransmitModel::StopAll()
{
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].running) {
            rows[row].running = false;
            emit dataChanged(index(int(row), SendColumn), index(int(row), SendColumn));
        }
}

void TransmitModel::SetSent(int row, std::uint64_t count)
{
    if (sent[std::size_t(row)] == count)
        return;
    sent[std::size_t(row)] = count;
    emit dataChanged(index(row, SentColumn), index(row, SentColumn), {Qt::DisplayRole});
}

void TransmitModel::DatabasesChanged()
{
    beginResetModel();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].running && !MessageOf(int(row))) {
            rows[row].running = false;
            emit RowStopped(int(row));
        }
    endResetModel();
}

const dbc::Signal *TransmitModel::SignalOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == TopRow)
        return nullptr;
    const dbc::Message *message = MessageOf(int(index.internalId() - 1));
    if (!message || index.row() >= int(message->signalList.size()))
        return nullptr;
    return &message->signalList[std::size_t(index.row())];
}

QModelIndex TransmitModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < int(rows.size()) ? createIndex(row, column, TopRow) : QModelIndex();
    if (parent.internalId() != TopRow || row >= rowCount(parent))
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex TransmitModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == TopRow)
        return {};
    return createIndex(int(child.internalId() - 1), 0, TopRow);
}

int TransmitModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(rows.size());
    if (parent.internalId() != TopRow || parent.column() != 0)
        return 0;
    const dbc::Message *message = MessageOf(parent.row());
    return message ? int(message->signalList.size()) : 0;
}

int TransmitModel::columnCount(const QModelIndex &) const { return ColumnCount; }

QVariant TransmitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (const dbc::Signal *signal = SignalOf(index)) {
        const TransmitRow &row = rows[index.internalId() - 1];
        const auto given = row.values.find(signal->name);
        if (role == Qt::ToolTipRole && index.column() == ValueColumn)
            return tr("%1 .. %2 %3; empty: its start value")
                .arg(dbc::FormatNumber(signal->minimum).c_str(), dbc::FormatNumber(signal->maximum).c_str(),
                     QString::fromStdString(signal->unit));
        const bool notGiven = given == row.values.end();
        if (role == Qt::ForegroundRole && index.column() == ValueColumn && notGiven)
            return QBrush(QColor(0x80, 0x80, 0x80));
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        if (index.column() == SignalNameColumn)
            return QString::fromStdString(signal->name);
        if (index.column() == ValueColumn) {
            if (!notGiven)
                return QString::fromStdString(given->second);
            return role == Qt::EditRole ? QString() : tr("(start value)");
        }
        return {};
    }
    if (index.internalId() != TopRow)
        return {};
    const TransmitRow &row = rows[std::size_t(index.row())];
    if (role == Qt::CheckStateRole && index.column() == SendColumn)
        return row.running ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ChannelColumn: return QStringLiteral("can%1").arg(row.channel);
    case MessageColumn: return QString::fromStdString(row.message);
    case PeriodColumn: return role == Qt::EditRole ? QVariant(row.periodMs) : QVariant(QString::number(row.periodMs));
    case SentColumn: return QString::number(sent[std::size_t(index.row())]);
    case SendColumn: return row.running ? tr("Sending") : tr("Stopped");
    }
    return {};
}

bool TransmitModel::SetMessage(int row, const std::string &name)
{
    const dbc::Database *file = database(rows[std::size_t(row)].channel);
    const dbc::Message *message = file ? file->Find(name) : nullptr;
    if (!message)
        return false;
    const QModelIndex parent = index(row, 0);
    const int before = rowCount(parent);
    if (before > 0) {
        beginRemoveRows(parent, 0, before - 1);
        rows[std::size_t(row)].message.clear();
        endRemoveRows();
    }
    const int after = int(message->signalList.size());
    if (after > 0)
        beginInsertRows(parent, 0, after - 1);
    rows[std::size_t(row)].message = name;
    rows[std::size_t(row)].values.clear();
    if (after > 0)
        endInsertRows();
    return true;
}

void TransmitModel::Edited(int row)
{
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    if (rows[std::size_t(row)].running)
        emit RowChanged(row);
}

bool TransmitModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (const dbc::Signal *signal = SignalOf(index)) {
        if (role != Qt::EditRole || index.column() != ValueColumn)
            return false;
        const int row = int(index.internalId() - 1);
        std::map<std::string, std::string> values = rows[std::size_t(row)].values;
        const std::string text = value.toString().trimmed().toStdString();
        if (text.empty())
            values.erase(signal->name);
        else
            values[signal->name] = text;
        try {
            dbc::Encode(*MessageOf(row), values);
        } catch (const dbc::EncodeError &error) {
            emit Refused(index, QString::fromStdString(error.what()));
            return false;
        }
        rows[std::size_t(row)].values = std::move(values);
        emit dataChanged(index, index);
        Edited(row);
        return true;
    }
    if (index.internalId() != TopRow)
        return false;
    const int row = index.row();
    TransmitRow &entry = rows[std::size_t(row)];
    if (role == Qt::CheckStateRole && index.column() == SendColumn) {
        const bool on = value.toInt() == Qt::Checked;
        if (on == entry.running)
            return true;
        entry.running = on;
        emit dataChanged(index, index);
        if (on)
            emit RowStarted(row);
        else
            emit RowStopped(row);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    switch (index.column()) {
    case ChannelColumn: {
        const int channel = value.toString() == QLatin1String("can1") ? 1 : 0;
        if (channel == entry.channel)
            return true;
        const int old = entry.channel;
        entry.channel = channel;
        // The message goes with the channel where its DBC has it.
        if (!MessageOf(row)) {
            entry.channel = old;
            return false;
        }
        break;
    }
    case MessageColumn:
        if (!SetMessage(row, value.toString().toStdString()))
            return false;
        break;
    case PeriodColumn: {
        bool number = false;
        const int period = value.toInt(&number);
        if (!number || period < 1 || period > LongestPeriodMs) {
            emit Refused(index, tr("the period is 1 to %1 ms").arg(LongestPeriodMs));
            return false;
        }
        entry.periodMs = period;
        break;
    }
    default:
        return false;
    }
    Edited(row);
    return true;
}

Qt::ItemFlags TransmitModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (SignalOf(index))
        return index.column() == ValueColumn ? flags | Qt::ItemIsEditable : flags;
    switch (index.column()) {
    case ChannelColumn:
    case MessageColumn:
    case PeriodColumn: return flags | Qt::ItemIsEditable;
    case SendColumn: return flags | Qt::ItemIsUserCheckable;
    }
    return flags;
}

QVariant TransmitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const names[ColumnCount] = {"Channel", "Message / Signal", "Period (ms) / Value", "Sent", "Send"};
    return tr(names[section]);
}

TransmitDelegate::TransmitDelegate(const TransmitModel &transmit, QObject *parent)
    : QStyledItemDelegate(parent), model(transmit)
{
}

QWidget *TransmitDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool signalRow = index.parent().isValid();
    if (!signalRow && index.column() == TransmitModel::ChannelColumn) {
        auto *box = new QComboBox(parent);
        box->addItems({QStringLiteral("can0"), QStringLiteral("can1")});
        box->setAccessibleName(tr("Channel"));
        return box;
    }
    if (!signalRow && index.column() == TransmitModel::MessageColumn) {
        auto *box = new QComboBox(parent);
        box->setAccessibleName(tr("Message"));
        box->addItems(model.MessageNames(index.row()));
        return box;
    }
    if (!signalRow && index.column() == TransmitModel::PeriodColumn) {
        auto *box = new QSpinBox(parent);
        box->setRange(1, 3600 * 1000);
        box->setAccessibleName(tr("Period in ms"));
        return box;
    }
    if (signalRow) {
        const dbc::Message *message = model.MessageOf(index.parent().row());
        const dbc::Signal &signal = message->signalList[std::size_t(index.row())];
        if (!signal.labels.empty()) {
            auto *box = new QComboBox(parent);
            box->setEditable(true);
            box->setAccessibleName(tr("Value of %1").arg(QString::fromStdString(signal.name)));
            for (const auto &[raw, label] : signal.labels)
                box->addItem(QString::fromStdString(label));
            // Enter in the box's own edit ends the editing, as in any other
            // cell.
            connect(box, &QComboBox::activated, this, [this, box] {
                auto *self = const_cast<TransmitDelegate *>(this);
                emit self->commitData(box);
                emit self->closeEditor(box);
            });
            return box;
        }
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        editor->setAccessibleName(signalRow ? tr("Value") : tr("Period in ms"));
    return editor;
}

} // namespace scope
