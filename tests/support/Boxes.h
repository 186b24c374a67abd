// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageBoxes.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <optional>

namespace testsupport {

// While alive, every box of the program is recorded instead of shown.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    QList<platform::BoxRequest> boxes;
};

// What a real box showed.
struct SeenBox {
    QString title;
    QString text;
    int icon = 0; // QMessageBox::Icon
    bool modal = false;
};

// While alive, finds each real message box the program shows, notes what it
// shows and presses its OK button.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer();
    QList<SeenBox> seen;

private:
    QTimer timer;
};

// What a real input box showed.
struct SeenInput {
    QString title;
    QString prompt;
    QString preset;
};

// While alive, finds each real input box the program shows, notes what it
// shows and confirms it with answer typed into its edit, or cancels it when
// there is no answer.
class InputAnswerer : public QObject {
public:
    explicit InputAnswerer(std::optional<QString> answer);
    QList<SeenInput> seen;

private:
    QTimer timer;
};

} // namespace testsupport
