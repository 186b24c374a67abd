// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTesterDlg.h"

#include "AboutBox.h"
#include "AnsiText.h"
#include "Connection.h"
#include "DataExchange.h"
#include "HandlerGuard.h"
#include "HexPacket.h"
#include "MessageBoxes.h"
#include "ReceiveThread.h"
#include "Resource.h"
#include "ResourceScript.h"

#include <QPushButton>
#include <array>

namespace lite {
namespace {

void ShowConnectError(const QString &text) { platform::ShowFixedBox(text, QStringLiteral("Error")); }

// A data text this long in the ANSI code page holds more than 13 bytes.
constexpr qsizetype DataTextLimit = 40;

} // namespace

CCompactTesterDlg::CCompactTesterDlg(QWidget *pParent)
    : CDialog(CompactTesterDialogTemplate(), pParent), m_hIcon(LoadIcon(IDR_MAINFRAME))
{
    const auto button = [this](int id) { return static_cast<QPushButton *>(GetDlgItem(id)); };
    platform::ConnectHandler(button(IDC_CONNECT), &QPushButton::clicked, this,
                             &CCompactTesterDlg::OnConnect);
    platform::ConnectHandler(button(IDC_SEND), &QPushButton::clicked, this,
                             &CCompactTesterDlg::OnSend);
    platform::ConnectHandler(button(IDC_CLEAR), &QPushButton::clicked, this,
                             &CCompactTesterDlg::OnClear);
}

CCompactTesterDlg::~CCompactTesterDlg() { ReleaseSockets(); }

void CCompactTesterDlg::DoDataExchange(CDataExchange *pDX)
{
    DDX_Control(pDX, IDC_CHANNEL, m_cbChannel);
    DDX_Control(pDX, IDC_PACKETS, m_lbPackets);
    DDX_Text(pDX, IDC_DATA, m_strData);
    DDX_Text(pDX, IDC_DEVICE_PORT, m_nDevicePort);
    DDX_Text(pDX, IDC_DEVICE_IP, m_strDeviceIp);
    DDX_Text(pDX, IDC_HOST_PORT, m_nHostPort);
}

bool CCompactTesterDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    const QString aboutItem = LoadString(IDS_ABOUTBOX);
    if (!aboutItem.isEmpty()) {
        SystemMenu &menu = GetSystemMenu();
        menu.AppendSeparator();
        menu.AppendItem(IDM_ABOUTBOX, aboutItem);
    }
    setWindowIcon(m_hIcon);

    m_strDeviceIp = QStringLiteral("192.168.0.101");
    m_nDevicePort = 4000;
    m_nHostPort = 4800;
    m_strData = QStringLiteral("88 12 34 56 78 11 22 33 44 55 66 77 88");
    m_cbChannel.SetCurSel(0);
    m_bConnected.store(0);
    UpdateData(false);
    return true;
}

void CCompactTesterDlg::OnSysCommand(unsigned nID)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutBox dlgAbout(this);
        dlgAbout.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID);
}

void CCompactTesterDlg::OnConnect()
{
    UpdateData(true);
    if (m_bConnected.load() == 1) {
        m_bConnected.store(0);
        SetDlgItemText(IDC_CONNECT, QStringLiteral("连接"));
        ReleaseSockets();
        return;
    }

    // Until the connection is made the socket is this function's alone, so
    // a failed step closes it on the way out.
    const std::shared_ptr<platform::UdpSocket> socket = platform::UdpSocket::Open();
    if (!socket) {
        ShowConnectError(QStringLiteral("Socket Open failed"));
        return;
    }
    g_hostAddr = {0, std::uint16_t(m_nHostPort)}; // every local address
    if (!socket->Bind(g_hostAddr.port)) {
        ShowConnectError(QStringLiteral("Bind Error"));
        return;
    }
    const std::uint16_t devicePort = std::uint16_t(m_nDevicePort);
    g_can0Addr = {platform::InetAddr(m_strDeviceIp), protocol::ChannelPort(devicePort, 0)};
    g_can1Addr = {platform::InetAddr(m_strDeviceIp), protocol::ChannelPort(devicePort, 1)};
    g_udpSocket = socket;
    m_bConnected.store(1);
    m_receiveThread = std::thread(ReceiveThreadProc, this);
    SetDlgItemText(IDC_CONNECT, QStringLiteral("断开"));
    AppendLine(QStringLiteral("连接成功"));
    UpdateData(false);
}

void CCompactTesterDlg::OnSend()
{
    if (m_bConnected.load() == 0)
        return;
    UpdateData(true);
    const QByteArray text = ToAnsiCodePage(m_strData);
    if (text.size() >= DataTextLimit) {
        AppendLine(QStringLiteral("数据长度超过范围,最大为13个字节"));
        return;
    }
    const int count = int(text.size() + 1) / 3;
    // Bytes beyond those the text gives stay zero.
    std::array<std::uint8_t, PacketSize> packet{};
    const bool parsed = ParseHexText(text, count, packet.data());
    UpdateData(false);
    if (!parsed)
        return;
    const int channel = m_cbChannel.GetCurSel();
    if (channel != 0 && channel != 1)
        return;
    const platform::SocketAddress &to = channel == 0 ? g_can0Addr : g_can1Addr;
    if (!g_udpSocket || !g_udpSocket->SendTo(packet.data(), packet.size(), to))
        platform::ShowMessage(QStringLiteral("UDP 发送失败"));
}

void CCompactTesterDlg::OnClear() { m_lbPackets.ResetContent(); }

void CCompactTesterDlg::AppendLine(const QString &text)
{
    m_lbPackets.AppendText(text);
    m_lbPackets.SetCurSel(m_lbPackets.GetCount() - 1);
}

bool CCompactTesterDlg::DestroyWindow()
{
    ReleaseSockets();
    return CDialog::DestroyWindow();
}

void CCompactTesterDlg::PostReceiveError(std::shared_ptr<platform::UdpSocket> socket)
{
    QMetaObject::invokeMethod(
        this,
        [this, socket = std::move(socket)] {
            platform::RunGuarded([&] { OnReceiveError(socket); });
        },
        Qt::QueuedConnection);
}

void CCompactTesterDlg::OnReceiveError(const std::shared_ptr<platform::UdpSocket> &socket)
{
    platform::ShowFixedBox(QStringLiteral("Receive Error"), QStringLiteral("Error"));
    // The failed connection's own socket: never one that a later connect
    // opened. The dialog still reads connected, and sends fail until the
    // user connects anew.
    socket->Release();
}

// Releasing the socket gets the receive thread out of a waiting receive at
// once; the thread has ended before a later connect opens a new socket.
void CCompactTesterDlg::ReleaseSockets()
{
    if (g_udpSocket)
        g_udpSocket->Release();
    if (m_receiveThread.joinable())
        m_receiveThread.join();
    g_udpSocket.reset();
}

} // namespace lite
