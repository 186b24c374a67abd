// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include "HandlerGuard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMouseEvent>

namespace lite {

QComboBox *CComboBox::Combo() const { return static_cast<QComboBox *>(m_hWnd); }

int CComboBox::GetCurSel() const { return Combo()->currentIndex(); }

void CComboBox::SetCurSel(int index) { Combo()->setCurrentIndex(index); }

void CListBox::SubclassWindow(QWidget *control)
{
    CControl::SubclassWindow(control);
    ListView()->viewport()->installEventFilter(this);
}

QAbstractItemView *CListBox::ListView() const { return static_cast<QAbstractItemView *>(m_hWnd); }

int CListBox::GetCount() const
{
    const QAbstractItemModel *model = ListView()->model();
    return model ? model->rowCount() : 0;
}

void CListBox::SetCurSel(int index)
{
    QAbstractItemView *view = ListView();
    const QModelIndex line = view->model()->index(index, 0);
    view->setCurrentIndex(line);
    view->scrollTo(line);
}

void CListBox::OnRButtonDown(QPoint) { DefaultRButtonDown(); }

void CListBox::DefaultRButtonDown() { ListView()->setFocus(Qt::MouseFocusReason); }

bool CListBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton) {
            const QPoint point = press->position().toPoint();
            platform::RunGuarded([this, point] { OnRButtonDown(point); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lite
