// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CompactTesterDlg.h"
#include "Ports.h"

#include <QByteArray>
#include <QStringList>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testsupport {

// The compact tester's dialog, shown and aimed at a gateway on loopback:
// 127.0.0.1, the gateway's CAN0 port (CAN1 is the one after it) and the
// host port typed into their fields, clicked as a user clicks it.
struct LiteDialog {
    explicit LiteDialog(quint16 devicePort, quint16 hostPort = FreeUdpPort());

    QLineEdit *Edit(const char *name);
    QPushButton *Button(const char *name);
    QComboBox *Channel();
    QAbstractItemView *List();
    void Click(const char *button);
    bool Connected() const { return dialog.m_bConnected.load() == 1; }

    // The packet list's lines, as the view shows them.
    QStringList Lines();
    int LineCount();
    // Whether the last line lies wholly inside the list's window.
    bool LastLineInSight();
    int SelectedLine();

    // Types text into the data field, chooses the channel and clicks Send.
    void Send(const QString &text, int channel = 0);

    const quint16 hostPort;
    lite::CCompactTesterDlg dialog;
};

// The packet list's line for a record of these 13 bytes.
QString PacketLine(const QByteArray &record);
// The lines of the whole records in data, in order.
QStringList PacketLines(const QByteArray &data);

// count records of 13 bytes, the bytes counting up from first.
QByteArray CountingRecords(int count, int first = 1);

} // namespace testsupport
