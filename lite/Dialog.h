// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "SystemMenu.h"

#include <QDialog>
#include <map>

namespace lite {

class CDataExchange;

// The command numbers of the buttons that end a dialog.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// A dialog built from a template. Its controls exist from construction on,
// created in template order (the tab order) at the pixels that the template's
// dialog units give through the dialog font's metrics. OnInitDialog runs when
// the dialog is first shown; ending the dialog destroys its window.
class CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(const DialogTemplate &dialogTemplate, QWidget *parent = nullptr);

    // Shows the dialog modally; its result once it has ended.
    int DoModal();
    void EndDialog(int result);
    // Exchanges the members with the controls: into the members when
    // saveAndValidate, else into the controls. False when a control's value
    // was refused.
    bool UpdateData(bool saveAndValidate = true);
    QWidget *GetDlgItem(int id) const;
    void SetDlgItemText(int id, const QString &text);
    SystemMenu &GetSystemMenu() { return systemMenu; }
    DialogBaseUnits BaseUnits() const { return baseUnits; }

    virtual bool DestroyWindow();

protected:
    virtual void DoDataExchange(CDataExchange *pDX);
    // Runs the first exchange into the controls. True puts the focus on the
    // first tab stop.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSysCommand(unsigned nID);

    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget *CreateControl(const DialogItem &item);

    DialogBaseUnits baseUnits;
    std::map<int, QWidget *> controls;
    QWidget *firstTabStop = nullptr;
    SystemMenu systemMenu;
    bool initialized = false;
};

} // namespace lite
