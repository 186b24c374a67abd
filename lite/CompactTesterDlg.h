// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"
#include "Dialog.h"
#include "PacketListBox.h"
#include "UdpSocket.h"

#include <QIcon>
#include <atomic>
#include <memory>
#include <thread>

namespace lite {

// The compact tester's dialog: connects one UDP socket to a gateway, sends
// the typed hex text as one 13-byte packet to CAN0 or CAN1 and lists every
// record that arrives. The members are the store of every setting while the
// program runs.
class CCompactTesterDlg : public CDialog {
    Q_OBJECT
public:
    explicit CCompactTesterDlg(QWidget *pParent = nullptr);
    ~CCompactTesterDlg() override;

    // 1 while connected; read by the receive thread before every receive.
    std::atomic<int> m_bConnected{0};
    CComboBox m_cbChannel;
    CPacketListBox m_lbPackets;
    QString m_strData;
    int m_nDevicePort = 0;
    QString m_strDeviceIp;
    int m_nHostPort = 0;
    QIcon m_hIcon;

    void OnConnect();
    void OnSend();
    void OnClear();
    // Appends text as the last line of the packet list and selects it.
    void AppendLine(const QString &text);
    bool DestroyWindow() override;

    // Any thread: a receive on socket failed for a reason other than the
    // user's own disconnect or close.
    void PostReceiveError(std::shared_ptr<platform::UdpSocket> socket);

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    bool OnInitDialog() override;
    void OnSysCommand(unsigned nID) override;

private:
    void ReleaseSockets();
    void OnReceiveError(const std::shared_ptr<platform::UdpSocket> &socket);

    std::thread m_receiveThread;
};

} // namespace lite
