// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConfigDatagrams.h"
#include "WindowFields.h"

#include <QWidget>
#include <memory>

namespace platform {
class TNMUDP;
}

namespace config {
namespace Ui {
class TMainForm;
}

// Where the window meets the gateway: the gateway's configuration port, and
// the local port that commands leave from and replies come back to.
struct ConfigPorts {
    quint16 gateway = protocol::GatewayConfigPort;
    quint16 host = protocol::HostConfigPort;
};

// The configurator's one window: the gateway's address and the connect
// toggle, the settings fields, four commands and two status panels. Its UDP
// endpoint listens all the time; replies count only while connected.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(ConfigPorts ports = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    void ButtonConnectClick();
    void FormClose();

    void ButtonReadClick();
    void ButtonWriteClick();
    void ButtonDefaultClick();
    void ButtonClearClick();

    void NMUDP1DataReceived(int NumberBytes, const QString &FromIP, quint16 Port);
    void NMUDP1DataSend();
    void NMUDP1InvalidHost(bool &handled);

    bool Connected() const { return connected; }
    const platform::TNMUDP &Endpoint() const { return *NMUDP1; }
    ConfigPorts Ports() const { return ports; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Connect();
    void Disconnect();
    void ResetEndpoint();
    // True when connected; otherwise asks the user to connect first.
    bool RequireConnection();

    std::unique_ptr<Ui::TMainForm> ui;
    platform::TNMUDP *NMUDP1;
    WindowFields fields;
    const ConfigPorts ports;
    bool connected = false;
};

} // namespace config
