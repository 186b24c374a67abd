// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MainForm.h"
#include "Ports.h"
#include "TNMUDP.h"

#include <QStringList>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testsupport {

// The configurator's window aimed at a gateway on 127.0.0.1 whose
// configuration service listens at gatewayPort, with replies coming back to
// hostPort, clicked as a user clicks it.
struct ConfiguratorWindow {
    explicit ConfiguratorWindow(quint16 gatewayPort, quint16 hostPort = FreeUdpPort());

    QLineEdit *Edit(const char *name);
    QComboBox *Combo(const char *name);
    QCheckBox *Check(const char *name);
    void Click(const char *button);
    QString Panel(int panel);
    quint16 HostPort() const { return form.Ports().host; }

    // Everything a reply or a command may change: every field and both panels.
    QStringList State();
    // Clears the fields, reads the gateway's settings and waits for its answer.
    bool Read();

    config::TMainForm form;
    // Datagrams the endpoint has presented to the window so far.
    int datagramsSeen = 0;
};

} // namespace testsupport
