// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace lite {

class CControl;
class CDialog;

// Ends an exchange at a refused value; CDialog::UpdateData catches it.
struct DataExchangeFailed {};

// One exchange between a dialog's members and its controls. Into the members
// (m_bSaveAndValidate) a control's value can be refused: the exchange stops
// there, so that member and those exchanged after it keep their values.
class CDataExchange {
public:
    CDataExchange(CDialog *dialog, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
    {
    }

    const bool m_bSaveAndValidate;
    CDialog *const m_pDlgWnd;

    // The control that the next value comes from or goes to.
    QWidget *PrepareCtrl(int id);
    // Puts the focus on the prepared control and ends the exchange.
    [[noreturn]] void Fail();

private:
    QWidget *prepared = nullptr;
};

// Binds control to the dialog's control id (once, at the first exchange).
void DDX_Control(CDataExchange *pDX, int id, CControl &control);
// An edit's text.
void DDX_Text(CDataExchange *pDX, int id, QString &value);
// An edit's text as a decimal integer; a text that holds none is refused
// with the framework's prompt.
void DDX_Text(CDataExchange *pDX, int id, int &value);

} // namespace lite
