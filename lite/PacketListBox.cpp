// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacketListBox.h"

#include "HexPacket.h"
#include "Resource.h"
#include "ResourceScript.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QTimer>

namespace lite {
namespace {

constexpr qint64 ListingIntervalMs = 10;

} // namespace

void CPacketListBox::SubclassWindow(QWidget *control)
{
    CListBox::SubclassWindow(control);
    ListView()->setModel(&model);
}

void CPacketListBox::AppendText(const QString &line)
{
    // Records that came before the notice are listed before it.
    ListQueued();
    model.AppendText(line);
}

void CPacketListBox::ResetContent()
{
    // What came before the list was emptied goes with it.
    posted.TakeAll();
    model.Clear();
}

void CPacketListBox::PostRecords(const std::uint8_t *records, std::size_t count)
{
    // One listing on the window thread takes everything posted until it runs.
    if (posted.Push(records, count * PacketSize))
        QMetaObject::invokeMethod(this, &CPacketListBox::ScheduleListing, Qt::QueuedConnection);
}

void CPacketListBox::ScheduleListing()
{
    const qint64 wait =
        sinceListing.isValid() ? ListingIntervalMs - sinceListing.elapsed() : 0;
    if (wait > 0)
        QTimer::singleShot(wait, this, &CPacketListBox::ListPosted);
    else
        ListPosted();
}

void CPacketListBox::ListPosted()
{
    sinceListing.start();
    if (ListQueued() > 0)
        SetCurSel(GetCount() - 1);
}

std::size_t CPacketListBox::ListQueued()
{
    const std::vector<std::uint8_t> records = posted.TakeAll();
    model.AppendRecords(records.data(), records.size() / PacketSize);
    return records.size() / PacketSize;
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
