#include "Boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace testsupport {

BoxRecorder::BoxRecorder()
{
    platform::SetBoxRecorder([this](const platform::BoxRequest &box) { boxes.append(box); });
}

BoxRecorder::~BoxRecorder() { platform::SetBoxRecorder({}); }

BoxAnswerer::BoxAnswerer()
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [this] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            seen.append({box->windowTitle(), box->text(), int(box->icon()), box->isModal()});
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer.start();
}

} // namespace testsupport
