// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lite {

class CCompactTesterDlg;

// The body of one connection's receive thread: lists every datagram of whole
// records that reaches the host port, from any sender, until the dialog
// disconnects or a receive fails. Returns 0 when it ends.
unsigned ReceiveThreadProc(CCompactTesterDlg *dialog);

} // namespace lite
