// SPDX-License-Identifier: GPL-3.0-or-later
#include "Boxes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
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

InputAnswerer::InputAnswerer(std::optional<QString> answer)
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [this, answer] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QInputDialog *>(widget);
            if (!box || !box->isVisible())
                continue;
            seen.append({box->windowTitle(), box->labelText(), box->textValue()});
            if (answer)
                box->setTextValue(*answer);
            auto *buttons = box->findChild<QDialogButtonBox *>();
            buttons->button(answer ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        }
    });
    timer.start();
}

} // namespace testsupport
