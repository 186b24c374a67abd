// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace platform {

enum class BoxIcon { None, Information, Warning, Error };

struct BoxRequest {
    QString title;
    QString text;
    BoxIcon icon = BoxIcon::None;
};

// Every message box of the programs is shown from here, on the window thread.

// A box with an OK button, owned by no window; returns once it is closed.
void ShowFixedBox(const QString &text, const QString &title, BoxIcon icon = BoxIcon::None);

// The same box, shown without blocking: the window stays usable while it is
// open, and after runs on the window thread once the user has closed it,
// unless owner has been destroyed by then (the box outlives its window).
void ShowFixedBoxThen(const QString &text, const QString &title, BoxIcon icon, QObject *owner,
                      std::function<void()> after);

// The plain message box: application title as caption, no icon.
void ShowMessage(const QString &text);

// The application's standard error box: application title, error icon, the
// message with a full stop added.
void ShowErrorBox(const QString &message);

// The modal input box: caption, prompt and an edit preset to value. True
// when the user confirms with OK, value then holding the text as typed. The
// recorder below leaves it alone: tests answer the real box.
bool ShowInputBox(const QString &caption, const QString &prompt, QString &value);

// Tests: replaces every box by a call of recorder (answered at once, so
// ShowFixedBoxThen runs its continuation right away). An empty function
// brings the real boxes back.
void SetBoxRecorder(std::function<void(const BoxRequest &)> recorder);

} // namespace platform
