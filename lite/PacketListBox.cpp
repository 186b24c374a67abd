#include "PacketListBox.h"

#include "HexPacket.h"
#include "Resource.h"
#include "ResourceScript.h"

#include <QAbstractItemView>
#include <QMenu>

namespace lite {

void CPacketListBox::SubclassWindow(QWidget *control)
{
    CListBox::SubclassWindow(control);
    ListView()->setModel(&model);
}

void CPacketListBox::AppendText(const QString &line) { model.AppendText(line); }

void CPacketListBox::ResetContent() { model.Clear(); }

void CPacketListBox::PostRecords(const std::uint8_t *records, std::size_t count)
{
    // One call on the window thread takes everything posted until it runs.
    if (posted.Push(records, count * PacketSize))
        QMetaObject::invokeMethod(this, &CPacketListBox::ListPosted, Qt::QueuedConnection);
}

void CPacketListBox::ListPosted()
{
    const std::vector<std::uint8_t> records = posted.TakeAll();
    model.AppendRecords(records.data(), records.size() / PacketSize);
    SetCurSel(GetCount() - 1);
}

void CPacketListBox::OnRButtonDown(QPoint point)
{
    QMenu popup;
    for (const MenuItem &item : PopMenu().items)
        popup.addAction(item.text)->setData(item.command);
    const QAction *chosen = popup.exec(ListView()->viewport()->mapToGlobal(point));
    if (chosen && chosen->data().toInt() == ID_REFRESH)
        OnRefresh();
    DefaultRButtonDown();
}

void CPacketListBox::OnRefresh()
{
    // Deleting line 0 once for every line ends in the empty list that
    // emptying it at once gives; one line at a time would cost time
    // quadratic in the length of a long list.
    ResetContent();
}

} // namespace lite
