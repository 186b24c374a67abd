#pragma once

#include "MessageBoxes.h"

#include <QList>
#include <QObject>
#include <QTimer>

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

} // namespace testsupport
