// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>

class QAbstractItemView;
class QWidget;

namespace testsupport {

// A text in the box a control gives it: what the text needs and what the box
// holds, in pixels, both with the control's own font and as its style lays
// the box out. name says which control and which text.
struct TextFit {
    QString name;
    QSize needed;
    QSize space;

    bool Fits() const
    {
        return needed.width() <= space.width() && needed.height() <= space.height();
    }
    QString Figures() const;
};

// text as control would show it: a label's or status panel's caption, a push
// button's or check box's caption, an edit's contents, or an item of a combo
// box.
TextFit FitOf(QWidget *control, const QString &text);

// Every text the window's controls show now: the captions of labels, status
// panels, buttons and check boxes, the contents of edits, every item of each
// combo box, group box titles, the header sections of item views and the
// texts of the lines or cells their models hold.
QList<TextFit> ShownTexts(QWidget *window);

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::TextFit)
