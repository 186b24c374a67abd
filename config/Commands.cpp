// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigDatagrams.h"
#include "MainForm.h"
#include "StatusBar.h"
#include "TNMUDP.h"
#include "ui_MainForm.h"

// The four command buttons. None waits for an answer: a reply is handled
// whenever it comes.

namespace config {

void TMainForm::ButtonWriteClick()
{
    if (!RequireConnection())
        return;
    NMUDP1->SendDatagram(protocol::WriteDatagram(BuildConfig(fields)));
}

void TMainForm::ButtonReadClick()
{
    if (!RequireConnection())
        return;
    NMUDP1->SendDatagram(protocol::ReadRequest());
}

void TMainForm::ButtonDefaultClick() { ShowConfig(fields, protocol::DefaultConfig()); }

void TMainForm::ButtonClearClick()
{
    ClearFields(fields);
    ui->StatusBar1->SetPanelText(1, QString());
    ui->StatusBar1->SetPanelText(0, QString());
}

} // namespace config
