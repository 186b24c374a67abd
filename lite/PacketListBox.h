#pragma once

#include "Controls.h"
#include "PacketListModel.h"
#include "RecordQueue.h"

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
    // selects the last line.
    void PostRecords(const std::uint8_t *records, std::size_t count);

    // "刷新": empties the list, connected or not.
    void OnRefresh();

protected:
    void OnRButtonDown(QPoint point) override;

private:
    void ListPosted();

    PacketListModel model;
    RecordQueue posted;
};

} // namespace lite
