// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMenu>
#include <QPoint>
#include <vector>

namespace lite {

// Where a dialog's system commands (the About item) live: the window's own
// system menu where the platform lets a program extend it (Windows); else the
// dialog's right-click menu, opened outside the controls that have a menu of
// their own.
class SystemMenu {
public:
    explicit SystemMenu(QWidget *window) : window(window) {}

    void AppendSeparator();
    void AppendItem(unsigned command, const QString &text);

    // Opens the right-click form at globalPos; the command chosen, or 0.
    unsigned TrackAt(QPoint globalPos);
    // The command of a native system-command message for one of the items
    // appended here, or 0.
    unsigned CommandOf(const QByteArray &eventType, void *message) const;

private:
    // Read only where the platform has a system menu to extend.
    [[maybe_unused]] QWidget *const window;
    QMenu rightClickMenu;
    std::vector<unsigned> commands;
};

} // namespace lite
