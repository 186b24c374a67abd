// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QTableView>

namespace testsupport {
namespace {

// A line edit keeps this much blank space inside its contents on either side
// of the text (Qt's QLineEdit does not publish it).
constexpr int LineEditMargin = 2;

QString Name(const QWidget *control, const QString &part, const QString &text)
{
    QString name = control->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(control->metaObject()->className());
    if (!part.isEmpty())
        name += QLatin1Char(' ') + part;
    return name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// What a single line of text needs in font: its advance and the line height.
QSize Needed(const QFontMetrics &metrics, const QString &text)
{
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// A label's blanks at the end of its text show nothing, so its box may cut
// them. (An edit's may not: the cursor goes after them and the text scrolls
// to keep it in sight.)
QString Visible(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

TextFit LabelFit(QLabel *label, const QString &text)
{
    const QFontMetrics metrics = label->fontMetrics();
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int margin = label->margin();
    const QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    return {Name(label, {}, text), Needed(metrics, Visible(text)),
            {box.width() - indent, box.height()}};
}

// The text has the button's inside, where the style draws it. (The style's
// size hint would add padding of its own and a minimum width that no caption
// needs.)
TextFit PushButtonFit(QPushButton *button, const QString &text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect box = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return {Name(button, {}, text), Needed(button->fontMetrics(), text), box.size()};
}

TextFit CheckBoxFit(QCheckBox *check, const QString &text)
{
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = text;
    const QRect box = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    return {Name(check, {}, text), Needed(check->fontMetrics(), text), box.size()};
}

TextFit LineEditFit(QLineEdit *edit, const QString &text)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect box = edit->style()
                          ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                          .marginsRemoved(edit->textMargins());
    // The text and, after it, the cursor's pixel: with less space the edit
    // scrolls its text to keep the cursor in sight.
    return {Name(edit, {}, text), Needed(edit->fontMetrics(), text) + QSize(1, 0),
            {box.width() - 2 * LineEditMargin, box.height()}};
}

TextFit ComboItemFit(QComboBox *combo, const QString &text)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = text;
    option.subControls = QStyle::SC_All;
    // The closed box draws its item 1 pixel inside the edit field.
    const QRect field = combo->style()
                            ->subControlRect(QStyle::CC_ComboBox, &option,
                                             QStyle::SC_ComboBoxEditField, combo)
                            .adjusted(1, 0, -1, 0);
    return {Name(combo, QStringLiteral("item"), text), Needed(combo->fontMetrics(), text),
            field.size()};
}

bool IsControl(const QWidget *widget)
{
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QGroupBox *>(widget);
}

// A group box's title lies in the strip above everything the group frames:
// as wide as the group less the title's indent on both sides, as high as the
// space down to the first control under the title.
TextFit GroupTitleFit(QGroupBox *group, QWidget *window)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QRect title =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QSize needed = Needed(group->fontMetrics(), group->title());

    const QRect frame(group->mapTo(window, QPoint()), group->size());
    const QRect strip(frame.topLeft() + title.topLeft(), QSize(needed.width(), frame.height()));
    int bottom = frame.height();
    for (QWidget *other : window->findChildren<QWidget *>()) {
        if (other == group || other->isHidden() || !IsControl(other) || other->isAncestorOf(group))
            continue;
        const QRect place(other->mapTo(window, QPoint()), other->size());
        // Frames that start above this group enclose it rather than lie in it.
        if (place.top() >= frame.top() && place.intersects(strip))
            bottom = qMin(bottom, place.top() - frame.top());
    }
    return {Name(group, QStringLiteral("title"), group->title()), needed,
            {group->width() - 2 * title.left(), bottom - title.top()}};
}

QList<TextFit> HeaderFits(QAbstractItemView *view)
{
    QList<TextFit> fits;
    auto *table = qobject_cast<QTableView *>(view);
    QHeaderView *header = table ? table->horizontalHeader() : nullptr;
    if (!header || header->isHidden())
        return fits;
    for (int section = 0; section < header->count(); ++section) {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = section;
        option.text = view->model()->headerData(section, Qt::Horizontal).toString();
        option.rect = QRect(0, 0, header->sectionSize(section), header->height());
        const QRect box = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        fits << TextFit{Name(view, QStringLiteral("header"), option.text),
                        Needed(header->fontMetrics(), option.text), box.size()};
    }
    return fits;
}

// The texts of the rows the view's model holds now. An item view draws a
// cell's text inside the cell, a focus-frame margin and one pixel in from
// either side; a table's grid line takes a pixel of each cell.
QList<TextFit> CellFits(QAbstractItemView *view)
{
    QList<TextFit> fits;
    const QAbstractItemModel *model = view->model();
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const auto *table = qobject_cast<const QTableView *>(view);
    const int grid = table && table->showGrid() ? 1 : 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            if (text.isEmpty())
                continue;
            const QRect cell = view->visualRect(index);
            fits << TextFit{Name(view, QStringLiteral("cell %1,%2").arg(row).arg(column), text),
                            Needed(view->fontMetrics(), text),
                            {cell.width() - 2 * textMargin - grid, cell.height() - grid}};
        }
    }
    return fits;
}

} // namespace

QString TextFit::Figures() const
{
    return QStringLiteral("%1 needs %2 x %3 px, its box gives %4 x %5")
        .arg(name)
        .arg(needed.width())
        .arg(needed.height())
        .arg(space.width())
        .arg(space.height());
}

TextFit FitOf(QWidget *control, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return LabelFit(label, text);
    if (auto *button = qobject_cast<QPushButton *>(control))
        return PushButtonFit(button, text);
    if (auto *check = qobject_cast<QCheckBox *>(control))
        return CheckBoxFit(check, text);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return LineEditFit(edit, text);
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return ComboItemFit(combo, text);
    qFatal("no text fit for a %s", control->metaObject()->className());
}

QList<TextFit> ShownTexts(QWidget *window)
{
    QList<TextFit> fits;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        // A combo box's drop-down is a window of its own, and a header is
        // measured with its view.
        if (control->window() != window || qobject_cast<QHeaderView *>(control))
            continue;
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            for (int item = 0; item < combo->count(); ++item)
                fits << ComboItemFit(combo, combo->itemText(item));
        } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
            if (!group->title().isEmpty())
                fits << GroupTitleFit(group, window);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(control)) {
            fits << HeaderFits(view) << CellFits(view);
        } else if (qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control)
                   || qobject_cast<QLineEdit *>(control)) {
            const QString text = control->property("text").toString();
            if (!text.isEmpty())
                fits << FitOf(control, text);
        }
    }
    return fits;
}

} // namespace testsupport
