// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReceiveThread.h"

#include "CompactTesterDlg.h"
#include "Connection.h"
#include "HexPacket.h"

#include <array>

namespace lite {

unsigned ReceiveThreadProc(CCompactTesterDlg *dialog)
{
    // The thread's own share of its connection's socket: whatever happens
    // later, this thread touches no other.
    const std::shared_ptr<platform::UdpSocket> socket = g_udpSocket;
    CPacketListBox &packets = dialog->m_lbPackets;
    std::array<std::uint8_t, 1024> buffer;
    platform::SocketAddress fromAddr; // never looked at
    while (dialog->m_bConnected.load() != 0) {
        const platform::Received received =
            socket->ReceiveFrom(buffer.data(), buffer.size(), fromAddr);
        if (received.status == platform::Received::Released)
            break; // the user's own disconnect or close: nothing to report
        if (received.status == platform::Received::Failed) {
            dialog->PostReceiveError(socket);
            break;
        }
        // A datagram longer than the buffer is malformed like any other:
        // dropped whole, and reception goes on.
        if (received.status == platform::Received::Oversize)
            continue;
        const std::size_t count = received.length / PacketSize;
        if (count == 0 || received.length % PacketSize != 0)
            continue;
        packets.PostRecords(buffer.data(), count);
    }
    return 0;
}

} // namespace lite
