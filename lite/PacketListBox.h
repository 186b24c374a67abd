// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"
#include "PacketListModel.h"
#include "RecordQueue.h"

#include <QElapsedTimer>

namespace lite {

// The packet list (control IDC_PACKETS): received records and the dialog's
// notices, one per line, in arrival order. It grows until Clear or "刷新"
// empties it. Lines change only on the window thread; the receive thread
// hands its records over through PostRecords.
class CPacketListBox : public CListBox {
    Q_OBJECT
public:
    void SubclassWindow(QWidget *control) override;

    void AppendText(const QString &line);
    void ResetContent();

    // Any thread: lists count whole records on the window thread, then
    // selects the last line. Under a flood the list takes what has come at
    // most every 10 ms, so that it paints once for many datagrams.
    void PostRecords(const std::uint8_t *records, std::size_t count);

    // "刷新": empties the list, connected or not.
    void OnRefresh();

protected:
    void OnRButtonDown(QPoint point) override;

private:
    void ScheduleListing();
    void ListPosted();
    // Lists the records queued so far; how many there were.
    std::size_t ListQueued();

    PacketListModel model;
    RecordQueue posted;
    QElapsedTimer sinceListing;
};

} // namespace lite
