// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"

#include "FormWindow.h"
#include "HandlerGuard.h"
#include "MessageBoxes.h"
#include "TNMUDP.h"
#include "ui_MainForm.h"

#include <QCloseEvent>

namespace config {

TMainForm::TMainForm(ConfigPorts ports, QWidget *parent)
    : QWidget(parent), ui(new Ui::TMainForm), NMUDP1(new platform::TNMUDP(this)), fields(this),
      ports(ports)
{
    ui->setupUi(this);
    platform::SetUpFormWindow(this);
    ui->StatusBar1->SetPanelWidths({235, 50});

    using platform::ConnectHandler;
    ConnectHandler(ui->ButtonConnect, &QPushButton::clicked, this, &TMainForm::ButtonConnectClick);
    ConnectHandler(ui->ButtonRead, &QPushButton::clicked, this, &TMainForm::ButtonReadClick);
    ConnectHandler(ui->ButtonWrite, &QPushButton::clicked, this, &TMainForm::ButtonWriteClick);
    ConnectHandler(ui->ButtonDefault, &QPushButton::clicked, this, &TMainForm::ButtonDefaultClick);
    ConnectHandler(ui->ButtonClear, &QPushButton::clicked, this, &TMainForm::ButtonClearClick);
    ConnectHandler(NMUDP1, &platform::TNMUDP::OnDataReceived, this, &TMainForm::NMUDP1DataReceived);
    ConnectHandler(NMUDP1, &platform::TNMUDP::OnDataSend, this, &TMainForm::NMUDP1DataSend);
    ConnectHandler(NMUDP1, &platform::TNMUDP::OnInvalidHost, this, &TMainForm::NMUDP1InvalidHost);
}

TMainForm::~TMainForm() = default;

void TMainForm::closeEvent(QCloseEvent *event)
{
    platform::RunGuarded([this] { FormClose(); });
    event->accept();
}

void TMainForm::FormClose() { ResetEndpoint(); }

void TMainForm::ButtonConnectClick()
{
    if (connected)
        Disconnect();
    else
        Connect();
}

void TMainForm::Connect()
{
    NMUDP1->SetRemoteHost(ui->EditIP->text());
    NMUDP1->SetRemotePort(ports.gateway);
    // Another program on the host port would get every reply: say so rather
    // than seem connected.
    if (!NMUDP1->SetLocalPort(ports.host)) {
        ResetEndpoint();
        platform::ShowFixedBox(QStringLiteral("Bind Error"), QStringLiteral("Error"));
        return;
    }
    ui->ButtonConnect->setText(QStringLiteral("Disconnect(断开)"));
    connected = true;
}

void TMainForm::Disconnect()
{
    connected = false;
    ui->ButtonConnect->setText(QStringLiteral("Connect(连接)"));
    ResetEndpoint();
}

void TMainForm::ResetEndpoint()
{
    NMUDP1->SetRemoteHost(QString());
    NMUDP1->SetRemotePort(0);
    NMUDP1->SetLocalPort(0);
}

bool TMainForm::RequireConnection()
{
    if (!connected)
        platform::ShowMessage(QStringLiteral("请先连接！"));
    return connected;
}

} // namespace config
