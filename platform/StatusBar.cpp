// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusBar.h"

#include <QLabel>

namespace platform {

StatusBar::StatusBar(QWidget *parent) : QWidget(parent) {}

void StatusBar::SetPanelWidths(const QList<int> &newWidths)
{
    qDeleteAll(panels);
    panels.clear();
    widths = newWidths;
    for (int i = 0; i < widths.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
        panels.append(panel);
    }
    Place();
}

void StatusBar::SetPanelText(int index, const QString &text) { panels.at(index)->setText(text); }

QString StatusBar::PanelText(int index) const { return panels.at(index)->text(); }

void StatusBar::resizeEvent(QResizeEvent *) { Place(); }

void StatusBar::Place()
{
    int left = 0;
    for (int i = 0; i < panels.size(); ++i) {
        const bool last = i == panels.size() - 1;
        const int width = last ? qMax(0, this->width() - left) : widths.at(i);
        panels.at(i)->setGeometry(left, 2, width, height() - 2);
        left += width;
    }
}

} // namespace platform
