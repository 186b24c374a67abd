// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainForm.h"
#include "Ports.h"

#include <QStringList>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace testsupport {

// The tester's window aimed at a gateway on loopback: 127.0.0.1, the
// gateway's CAN0 port (CAN1 is the one after it) and the host port typed
// into their fields, clicked as a user clicks it.
struct TesterWindow {
    explicit TesterWindow(quint16 devicePort, quint16 hostPort = FreeUdpPort());

    QLineEdit *Edit(const char *name);
    QPushButton *Button(const char *name);
    QCheckBox *Check(const char *name);
    QComboBox *Combo(const char *name);
    QTableView *Table(int channel);
    void Click(const char *button);

    QString Panel(int index);
    // A status panel's count: 0 CAN0 sent, 1 CAN0 received, 2 CAN1 sent,
    // 3 CAN1 received.
    quint32 Count(int panel);
    int RowCount(int channel);
    // The seven cell texts of a row, as the view shows them.
    QStringList Row(int channel, int row);

    const quint16 hostPort;
    tester::TMainForm form;
};

// What a status panel shows for a count.
QString PanelText(int panel, quint32 count);

} // namespace testsupport
