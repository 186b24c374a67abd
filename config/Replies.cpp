// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigDatagrams.h"
#include "MainForm.h"
#include "MessageBoxes.h"
#include "StatusBar.h"
#include "StatusLines.h"
#include "TNMUDP.h"
#include "ui_MainForm.h"

#include <QHostAddress>

// What the endpoint reports: arriving datagrams, finished sends and a
// gateway name that could not be resolved.

namespace config {

void TMainForm::NMUDP1DataReceived(int NumberBytes, const QString &FromIP, quint16 Port)
{
    // Only the gateway's configuration port answers; CAN traffic and any
    // other sender reach the same host port and are dropped here.
    if (!connected || Port != ports.gateway
        || QHostAddress(FromIP) != NMUDP1->RemoteAddress())
        return;
    char buffer[protocol::TConfigReply::Size];
    const int length = NMUDP1->ReadDatagram(buffer, protocol::TConfigReply::Size);
    const std::optional<protocol::TConfigReply> reply = protocol::ParseReply(buffer, length);
    if (!reply)
        return;
    ShowConfig(fields, reply->Config);
    ui->StatusBar1->SetPanelText(1, MacLine(reply->Mac));
    ui->StatusBar1->SetPanelText(0, TrafficLine(FromIP, Port, NumberBytes));
}

void TMainForm::NMUDP1DataSend() { ui->StatusBar1->SetPanelText(0, DataSentLine()); }

void TMainForm::NMUDP1InvalidHost(bool &handled)
{
    QString host = NMUDP1->RemoteHost();
    if (!platform::ShowInputBox(QStringLiteral("Invalid host"),
                                QStringLiteral("Specify valid hostname: "), host))
        return;
    NMUDP1->SetRemoteHost(host);
    handled = true;
}

} // namespace config
