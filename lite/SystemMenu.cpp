// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemMenu.h"

#ifdef Q_OS_WIN
#include <algorithm>
#include <windows.h>
#endif

namespace lite {

#ifdef Q_OS_WIN

namespace {

HMENU WindowMenu(QWidget *window)
{
    return ::GetSystemMenu(reinterpret_cast<HWND>(window->winId()), FALSE);
}

} // namespace

void SystemMenu::AppendSeparator() { ::AppendMenuW(WindowMenu(window), MF_SEPARATOR, 0, nullptr); }

void SystemMenu::AppendItem(unsigned command, const QString &text)
{
    ::AppendMenuW(WindowMenu(window), MF_STRING, command,
                  reinterpret_cast<const wchar_t *>(text.utf16()));
    commands.push_back(command);
}

unsigned SystemMenu::TrackAt(QPoint) { return 0; }

unsigned SystemMenu::CommandOf(const QByteArray &eventType, void *message) const
{
    if (eventType != "windows_generic_MSG")
        return 0;
    const MSG *native = static_cast<const MSG *>(message);
    if (native->message != WM_SYSCOMMAND)
        return 0;
    // The system keeps the low four bits of a command number for itself.
    const unsigned command = unsigned(native->wParam);
    return std::count(commands.begin(), commands.end(), command & 0xFFF0) ? command : 0;
}

#else

void SystemMenu::AppendSeparator() { rightClickMenu.addSeparator(); }

void SystemMenu::AppendItem(unsigned command, const QString &text)
{
    rightClickMenu.addAction(text)->setData(command);
    commands.push_back(command);
}

unsigned SystemMenu::TrackAt(QPoint globalPos)
{
    if (commands.empty())
        return 0;
    const QAction *chosen = rightClickMenu.exec(globalPos);
    return chosen ? chosen->data().toUInt() : 0;
}

unsigned SystemMenu::CommandOf(const QByteArray &, void *) const { return 0; }

#endif

} // namespace lite
