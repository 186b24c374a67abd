// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestFiles.h"

#include "ScopeWindow.h"

#include <QStringList>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace testsupport {

// corvane-scope's window, its fields typed and its buttons clicked as a user
// does, its tree read as the view shows it. Settings go to Qt's test
// folder, never the user's.
struct ScopeView {
    // strictDbc as --strict-dbc gives it.
    explicit ScopeView(bool strictDbc = false);

    // Types 127.0.0.1, the gateway's CAN0 port and the host port into the
    // fields, then clicks Connect.
    void ConnectTo(quint16 devicePort, quint16 hostPort);
    // Opens "[CHANNEL=]FILE" as File > Open DBC does and waits until it is
    // read, or refused; false if that never happens.
    bool LoadDbc(const QString &argument);
    void Type(QWidget *field, const QString &text);
    QLineEdit *Edit(const char *name);
    QSpinBox *Spin(const char *name);
    QPushButton *Button(const char *name);

    // Message rows as the view shows them (after the filter).
    int RowCount();
    QStringList Row(int row);
    // The row of a channel's identifier ("can1", "0x123"), or -1.
    int FindRow(const QString &channel, const QString &id);
    // (name, value) of each signal row under a message row.
    QList<QPair<QString, QString>> Signals(int row);
    // Ticks (or unticks) the signal row's box from the keyboard, as the
    // view's Space does.
    void Tick(int row, int signal);
    QString Panel(int index);

    scope::ScopeWindow window;
};

} // namespace testsupport
