// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrafficTable.h"

#include "TextConvert.h"

#include <QHeaderView>
#include <algorithm>
#include <QTableView>

namespace tester {
namespace {

struct Column {
    const char16_t *caption;
    int width;
    Qt::Alignment alignment;
};

const Column Columns[TrafficModel::ColumnCount] = {
    {u"序号", 50, Qt::AlignLeft | Qt::AlignVCenter},
    {u"传输方向", 70, Qt::AlignCenter},
    {u"帧ID", 80, Qt::AlignCenter},
    {u"帧类型", 70, Qt::AlignCenter},
    {u"帧格式", 70, Qt::AlignCenter},
    {u"数据长度", 70, Qt::AlignCenter},
    {u"数据", 215, Qt::AlignCenter},
};

QString DataText(const protocol::DecodedFrame &frame)
{
    QString text;
    text.reserve(frame.DataLength * 3);
    for (int i = 0; i < frame.DataLength; ++i)
        text += platform::IntToHex(frame.FrameData[i], 2) + QLatin1Char(' ');
    return text;
}

QString CellText(const protocol::DecodedFrame &frame, Direction direction, int row, int column)
{
    const bool remote = frame.FrameFormat == 1;
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1:
        return direction == Direction::Sent ? QStringLiteral("发送") : QStringLiteral("接受");
    case 2:
        return QStringLiteral("0x") + platform::IntToHex(frame.FrameID, 8) + QLatin1Char(' ');
    case 3:
        return frame.FrameType ? QStringLiteral("扩展帧 ") : QStringLiteral("标准帧 ");
    case 4:
        return remote ? QStringLiteral("远程帧 ") : QStringLiteral("数据帧 ");
    case 5:
        return remote ? QString() : QString::number(frame.DataLength);
    case 6:
        return remote ? QString() : DataText(frame);
    }
    return {};
}

} // namespace

void TrafficModel::Append(const TrafficRun *runs, std::size_t runCount)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < runCount; ++i)
        count += runs[i].count;
    if (count == 0)
        return;
    const std::size_t held = rows.size();
    if (held + count <= std::size_t(MaxRows)) {
        beginInsertRows({}, int(held), int(held + count - 1));
        Keep(runs, runCount, 0);
        endInsertRows();
        return;
    }
    // The table was emptied within these records: what stays is their tail.
    const std::size_t kept = (held + count - 1) % MaxRows + 1;
    beginResetModel();
    rows.clear();
    Keep(runs, runCount, count - kept);
    endResetModel();
}

// Adds the records of the runs after the first skip of them.
void TrafficModel::Keep(const TrafficRun *runs, std::size_t runCount, std::size_t skip)
{
    for (std::size_t i = 0; i < runCount; ++i) {
        const TrafficRun &run = runs[i];
        const std::size_t first = std::min(skip, run.count);
        skip -= first;
        Q_ASSERT(run.records || first == run.count);
        for (std::size_t k = first; k < run.count; ++k)
            rows.push_back({protocol::FrameAt(run.records + k * run.stride), run.direction});
    }
}

void TrafficModel::Clear()
{
    beginResetModel();
    rows.clear();
    endResetModel();
}

int TrafficModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int TrafficModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows.size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Columns[index.column()].alignment);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const Row &row = rows[std::size_t(index.row())];
    return CellText(protocol::DecodeFrame(row.record.data()), row.direction, index.row(), index.column());
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(Columns[section].caption);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Columns[section].alignment);
    return {};
}

void SetUpTrafficTable(QTableView *view, TrafficModel *model)
{
    view->setModel(model);
    view->setShowGrid(true);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAutoScroll(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(17);
    QHeaderView *header = view->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    for (int column = 0; column < TrafficModel::ColumnCount; ++column)
        header->resizeSection(column, Columns[column].width);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, QColor(192, 220, 192));
    view->setPalette(palette);
}

} // namespace tester
