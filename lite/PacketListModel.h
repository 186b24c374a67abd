// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace lite {

// The lines of the packet list in arrival order: received records kept as
// their raw 13 bytes, and the dialog's own notices as text. A record's line
// is written only when a view asks for it, so a listed record costs little
// more than its bytes.
class PacketListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void AppendText(const QString &line);
    // Lists count records (13 bytes each) in order.
    void AppendRecords(const std::uint8_t *records, std::size_t count);
    void Clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // Records live in blocks of fixed size: appending never moves the ones
    // already held.
    static constexpr std::size_t BlockRecords = 4096;

    struct Note {
        int line;
        QString text;
    };

    const std::uint8_t *Record(std::size_t index) const;
    QString LineText(int line) const;

    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    std::size_t recordCount = 0;
    std::vector<Note> notes; // in line order
};

} // namespace lite
