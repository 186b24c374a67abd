// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacketListModel.h"

#include "HexPacket.h"

#include <algorithm>
#include <cstring>

namespace lite {

void PacketListModel::AppendText(const QString &line)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    notes.push_back({row, line});
    endInsertRows();
}

void PacketListModel::AppendRecords(const std::uint8_t *records, std::size_t count)
{
    if (count == 0)
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(count) - 1);
    while (count > 0) {
        const std::size_t offset = recordCount % BlockRecords;
        if (offset == 0)
            blocks.push_back(std::make_unique<std::uint8_t[]>(BlockRecords * PacketSize));
        const std::size_t taken = std::min(count, BlockRecords - offset);
        std::memcpy(blocks.back().get() + offset * PacketSize, records, taken * PacketSize);
        records += taken * PacketSize;
        recordCount += taken;
        count -= taken;
    }
    endInsertRows();
}

void PacketListModel::Clear()
{
    beginResetModel();
    // Give the memory back, not only the lines.
    blocks.clear();
    blocks.shrink_to_fit();
    recordCount = 0;
    notes.clear();
    notes.shrink_to_fit();
    endResetModel();
}

int PacketListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(recordCount + notes.size());
}

QVariant PacketListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    return LineText(index.row());
}

const std::uint8_t *PacketListModel::Record(std::size_t index) const
{
    return blocks[index / BlockRecords].get() + index % BlockRecords * PacketSize;
}

QString PacketListModel::LineText(int line) const
{
    const auto note = std::lower_bound(notes.begin(), notes.end(), line,
                                       [](const Note &n, int l) { return n.line < l; });
    if (note != notes.end() && note->line == line)
        return note->text;
    // Every line before this one that is no note is a record.
    return FormatPacketLine(Record(std::size_t(line - (note - notes.begin()))));
}

} // namespace lite
