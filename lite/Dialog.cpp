// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog.h"

#include "DataExchange.h"
#include "HandlerGuard.h"
#include "ListBoxView.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lite {

CDialog::CDialog(const DialogTemplate &dialogTemplate, QWidget *parent)
    : QDialog(parent), systemMenu(this)
{
    setWindowTitle(dialogTemplate.caption);
    setFont(DialogFont(dialogTemplate.fontFace, dialogTemplate.pointSize));
    baseUnits = BaseUnitsOf(font());
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    // A top-level window rather than a dialog gets its own task bar button.
    flags |= dialogTemplate.minimizeBox ? Qt::Window | Qt::WindowMinimizeButtonHint : Qt::Dialog;
    setWindowFlags(flags);
    setFixedSize(MapDialogSize(baseUnits, dialogTemplate.cx, dialogTemplate.cy));

    std::vector<QWidget *> groups;
    for (const DialogItem &item : dialogTemplate.items) {
        QWidget *control = CreateControl(item);
        control->setObjectName(QString::fromLatin1(item.name));
        if (item.id != IDC_STATIC)
            controls[item.id] = control;
        if (item.kind == ControlKind::GroupBox)
            groups.push_back(control);
        if (!firstTabStop && control->focusPolicy() != Qt::NoFocus)
            firstTabStop = control;
    }
    // A group box only frames: the controls inside it must lie above it to
    // get their clicks.
    for (QWidget *group : groups)
        group->lower();
}

QWidget *CDialog::CreateControl(const DialogItem &item)
{
    const QRect place = MapDialogRect(baseUnits, item.x, item.y, item.cx, item.cy);
    QWidget *control = nullptr;
    switch (item.kind) {
    case ControlKind::DefPushButton:
    case ControlKind::PushButton: {
        auto *button = new QPushButton(item.text, this);
        button->setDefault(item.kind == ControlKind::DefPushButton);
        if (item.id == IDOK)
            platform::ConnectHandler(button, &QPushButton::clicked, this, &CDialog::OnOK);
        if (item.id == IDCANCEL)
            platform::ConnectHandler(button, &QPushButton::clicked, this, &CDialog::OnCancel);
        control = button;
        break;
    }
    case ControlKind::Label: {
        auto *label = new QLabel(item.text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        control = label;
        break;
    }
    case ControlKind::Edit:
        control = new QLineEdit(this);
        break;
    case ControlKind::ListBox: {
        auto *list = new ListBoxView(this);
        // The list's right button is its own; the dialog's menu stays out.
        list->setContextMenuPolicy(Qt::PreventContextMenu);
        control = list;
        break;
    }
    case ControlKind::GroupBox: {
        auto *group = new QGroupBox(item.text, this);
        // The frame runs through the middle of the title, as the templates'
        // coordinates expect: controls placed just below a group box's top
        // lie inside its frame.
        group->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); margin-top: %1px; }"
            "QGroupBox::title { subcontrol-origin: margin; left: %2px; padding: 0px; }")
                                 .arg(baseUnits.y / 2)
                                 .arg(baseUnits.x));
        control = group;
        break;
    }
    case ControlKind::DropDownList: {
        auto *combo = new QComboBox(this);
        combo->addItems(item.items);
        combo->setCurrentIndex(-1);
        control = combo;
        // The template's height is that of the dropped list; the closed box
        // is as high as its font needs.
        control->setGeometry(place.x(), place.y(), place.width(), combo->sizeHint().height());
        return control;
    }
    case ControlKind::Icon: {
        auto *icon = new QLabel(this);
        const QPixmap picture(item.text);
        icon->setPixmap(picture);
        // An icon control takes the size of its icon.
        icon->setGeometry(QRect(place.topLeft(), picture.size()));
        return icon;
    }
    }
    control->setGeometry(place);
    return control;
}

int CDialog::DoModal() { return exec(); }

void CDialog::EndDialog(int result) { done(result); }

bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailed &) {
        return false;
    }
    return true;
}

QWidget *CDialog::GetDlgItem(int id) const
{
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second;
}

void CDialog::SetDlgItemText(int id, const QString &text)
{
    // Buttons, edits and labels all show their text through this property.
    GetDlgItem(id)->setProperty("text", text);
}

bool CDialog::DestroyWindow()
{
    hide();
    return true;
}

void CDialog::DoDataExchange(CDataExchange *) {}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnSysCommand(unsigned) {}

void CDialog::showEvent(QShowEvent *event)
{
    if (!initialized) {
        initialized = true;
        platform::RunGuarded([this] {
            if (OnInitDialog() && firstTabStop)
                firstTabStop->setFocus(Qt::OtherFocusReason);
        });
    }
    QDialog::showEvent(event);
}

void CDialog::done(int result)
{
    QDialog::done(result);
    DestroyWindow();
}

void CDialog::reject()
{
    platform::RunGuarded([this] { OnCancel(); });
}

void CDialog::contextMenuEvent(QContextMenuEvent *event)
{
    if (const unsigned command = systemMenu.TrackAt(event->globalPos()))
        platform::RunGuarded([this, command] { OnSysCommand(command); });
}

bool CDialog::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (const unsigned command = systemMenu.CommandOf(eventType, message)) {
        platform::RunGuarded([this, command] { OnSysCommand(command); });
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}

} // namespace lite
