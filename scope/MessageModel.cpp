// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageModel.h"

#include "ChannelIdentity.h"
#include "SignalMime.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <cmath>

namespace scope {
namespace {

// A message row's internal id is 0; a signal row's is its message's row + 1.
constexpr quintptr MessageRow = 0;

QString CycleText(const MessageState &state)
{
    const std::optional<double> measured = state.CycleMs();
    const std::optional<int> dbcCycle = state.message ? state.message->cycleTime : std::nullopt;
    QString text = measured ? QString::number(*measured, 'f', 1) : QStringLiteral("–");
    if (dbcCycle && *dbcCycle > 0) {
        text += QStringLiteral(" / %1").arg(*dbcCycle);
        if (measured && CycleDiffers(*measured, *dbcCycle))
            text += QStringLiteral(" !");
    }
    return text;
}

// A DBC comment as a tool tip: rich text, so that a long one wraps, with
// its own line breaks kept; none for no comment.
QVariant CommentTip(const std::string &comment)
{
    if (comment.empty())
        return {};
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(QString::fromStdString(comment).toHtmlEscaped());
}

} // namespace

QString IdText(std::uint32_t id, bool extended)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(id, extended ? 8 : 3, 16, QLatin1Char('0')).toUpper();
}

QString DataText(const protocol::BusFrame &frame)
{
    if (frame.remote)
        return QStringLiteral("remote");
    QString text;
    for (int i = 0; i < frame.DataBytes(); ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(frame.data[std::size_t(i)], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

int ScaleDecimals(double factor)
{
    // The decimals the factor has: 0.1 gives 1, 0.125 gives 3, 2 gives 0.
    for (int decimals = 0; decimals < 9; ++decimals) {
        const double scaled = std::fabs(factor) * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, scaled))
            return decimals;
    }
    return -1;
}

QString ValueText(const dbc::Signal &signal, const SignalState &state)
{
    if (!state.seen)
        return QStringLiteral("–");
    // A scaled integer signal shows the decimals of its factor (70.6 km, not
    // 70.60000000000001 km); a float signal every digit it has.
    const int decimals = signal.valueType == dbc::ValueType::Integer && !state.value.IsInteger()
        ? ScaleDecimals(signal.factor) : -1;
    QString text = decimals >= 0 ? QString::number(state.value.real, 'f', decimals)
                                 : QString::fromStdString(dbc::FormatNumber(state.value));
    if (!signal.unit.empty())
        text += QLatin1Char(' ') + QString::fromStdString(signal.unit);
    if (state.label)
        text += QStringLiteral(" (%1)").arg(QString::fromStdString(*state.label));
    return text;
}

bool CycleDiffers(double measuredMs, int dbcMs) { return std::fabs(measuredMs - dbcMs) > 0.1 * dbcMs; }

MessageModel::MessageModel(QObject *parent) : QAbstractItemModel(parent), table(std::make_unique<MessageTable>()) {}

MessageModel::~MessageModel() = default;

void MessageModel::Replace(std::unique_ptr<MessageTable> replacement)
{
    beginResetModel();
    table = std::move(replacement);
    ticked.clear();
    table->TakeChanged(changed);
    shownRows = int(table->Size());
    endResetModel();
}

void MessageModel::SetDecoders(const dbc::FrameDecoder *can0, const dbc::FrameDecoder *can1)
{
    beginResetModel();
    table->SetDecoders(can0, can1);
    ticked.clear();
    table->TakeChanged(changed);
    shownRows = int(table->Size());
    endResetModel();
}

void MessageModel::Refresh()
{
    table->TakeChanged(changed);
    const int rows = int(table->Size());
    if (rows > shownRows) {
        beginInsertRows({}, shownRows, rows - 1);
        shownRows = rows;
        endInsertRows();
    }
    for (const std::size_t row : changed) {
        emit dataChanged(index(int(row), CountColumn), index(int(row), DataColumn), {Qt::DisplayRole});
        const int signalCount = int(table->At(row).signalStates.size());
        if (signalCount > 0) {
            const QModelIndex parent = index(int(row), 0);
            emit dataChanged(index(0, DataColumn, parent), index(signalCount - 1, DataColumn, parent), {Qt::DisplayRole});
        }
    }
}

std::optional<MessageModel::SignalKey> MessageModel::SignalOf(const QModelIndex &index)
{
    if (!index.isValid() || index.internalId() == MessageRow)
        return std::nullopt;
    return SignalKey{int(index.internalId() - 1), index.row()};
}

QModelIndex MessageModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < shownRows ? createIndex(row, column, MessageRow) : QModelIndex();
    if (parent.internalId() != MessageRow || row >= rowCount(parent))
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex MessageModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == MessageRow)
        return {};
    return createIndex(int(child.internalId() - 1), 0, MessageRow);
}

int MessageModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return shownRows;
    if (parent.internalId() != MessageRow || parent.column() != 0)
        return 0;
    return int(table->At(std::size_t(parent.row())).signalStates.size());
}

int MessageModel::columnCount(const QModelIndex &) const { return ColumnCount; }

QVariant MessageModel::MessageData(const MessageState &state, int column, int role) const
{
    if (role == Qt::ForegroundRole && column == CycleColumn) {
        const std::optional<double> measured = state.CycleMs();
        if (measured && state.message && state.message->cycleTime && *state.message->cycleTime > 0
            && CycleDiffers(*measured, *state.message->cycleTime))
            return QBrush(QColor(0xC0, 0x20, 0x20));
        return {};
    }
    if (role == Qt::ToolTipRole && column == CycleColumn && state.message && state.message->cycleTime)
        return tr("Mean interval over the last second / the DBC's GenMsgCycleTime (%1 ms); ! where they differ by "
                  "more than 10 %")
            .arg(*state.message->cycleTime);
    if (role == Qt::ToolTipRole && state.message)
        return CommentTip(state.message->comment);
    if (role == SortRole) {
        switch (column) {
        case ChannelColumn: return state.channel;
        case IdColumn: return (qulonglong(state.extended) << 32) | state.id;
        case CountColumn: return qulonglong(state.count);
        case CycleColumn: return state.CycleMs().value_or(-1);
        default: return MessageData(state, column, Qt::DisplayRole);
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case ChannelColumn: return QLatin1String(protocol::ChannelName(state.channel));
    case IdColumn: return IdText(state.id, state.extended);
    case MessageColumn: return state.message ? QString::fromStdString(state.message->name) : QString();
    case CountColumn: return QString::number(state.count);
    case CycleColumn: return CycleText(state);
    case DataColumn: return DataText(state.latest);
    }
    return {};
}

QVariant MessageModel::SignalData(int row, int signal, int column, int role) const
{
    const MessageState &state = table->At(std::size_t(row));
    const dbc::Signal &definition = state.message->signalList[std::size_t(signal)];
    const SignalState &value = state.signalStates[std::size_t(signal)];
    if (role == Qt::CheckStateRole && column == MessageColumn)
        return IsTicked({row, signal}) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ForegroundRole && column == DataColumn && !value.inLatest)
        return QBrush(QColor(0x80, 0x80, 0x80));
    if (role == Qt::ToolTipRole)
        return CommentTip(definition.comment);
    if (role == SortRole)
        return signal; // signals stay in the message's order
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case MessageColumn: return QString::fromStdString(definition.name);
    case DataColumn: return ValueText(definition, value);
    }
    return {};
}

QVariant MessageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == MessageRow)
        return MessageData(table->At(std::size_t(index.row())), index.column(), role);
    return SignalData(int(index.internalId() - 1), index.row(), index.column(), role);
}

bool MessageModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const std::optional<SignalKey> key = SignalOf(index);
    if (!key || role != Qt::CheckStateRole || index.column() != MessageColumn)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    if (on == IsTicked(*key))
        return true;
    if (on)
        ticked.insert(*key);
    else
        ticked.remove(*key);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit PlotToggled(key->first, key->second, on);
    return true;
}

Qt::ItemFlags MessageModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.internalId() != MessageRow && index.column() == MessageColumn)
        flags |= Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled;
    return flags;
}

QStringList MessageModel::mimeTypes() const { return {SeriesMimeType}; }

QMimeData *MessageModel::mimeData(const QModelIndexList &indexes) const
{
    for (const QModelIndex &index : indexes)
        if (const std::optional<SignalKey> key = SignalOf(index); key && seriesForDrag)
            return SeriesMimeData(seriesForDrag(key->first, key->second));
    return nullptr;
}

QVariant MessageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const names[ColumnCount] = {"Channel", "ID", "Message", "Count", "Cycle (ms)", "Data"};
    return tr(names[section]);
}

MessageFilter::MessageFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(true);
    setSortRole(MessageModel::SortRole);
}

void MessageFilter::SetText(const QString &filterText)
{
    text = filterText.trimmed();
    invalidateFilter();
}

bool MessageFilter::MessageMatches(int row) const
{
    const QAbstractItemModel *model = sourceModel();
    for (const int column : {int(MessageModel::IdColumn), int(MessageModel::MessageColumn)})
        if (model->index(row, column).data().toString().contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

bool MessageFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (text.isEmpty())
        return true;
    if (!sourceParent.isValid())
        return MessageMatches(sourceRow);
    return MessageMatches(sourceParent.row())
        || sourceModel()->index(sourceRow, MessageModel::MessageColumn, sourceParent).data().toString().contains(text, Qt::CaseInsensitive);
}

} // namespace scope
