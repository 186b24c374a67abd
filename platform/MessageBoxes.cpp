// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxes.h"

#include "Application.h"

#include <QInputDialog>
#include <QMessageBox>

namespace platform {
namespace {

std::function<void(const BoxRequest &)> &Recorder()
{
    static std::function<void(const BoxRequest &)> recorder;
    return recorder;
}

QMessageBox::Icon ToQt(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox *MakeBox(const BoxRequest &request)
{
    auto *box = new QMessageBox(ToQt(request.icon), request.title, request.text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void Show(const BoxRequest &request)
{
    if (Recorder()) {
        Recorder()(request);
        return;
    }
    MakeBox(request)->exec();
}

} // namespace

void ShowFixedBox(const QString &text, const QString &title, BoxIcon icon)
{
    Show({title, text, icon});
}

void ShowFixedBoxThen(const QString &text, const QString &title, BoxIcon icon, QObject *owner,
                      std::function<void()> after)
{
    const BoxRequest request{title, text, icon};
    if (Recorder()) {
        Recorder()(request);
        after();
        return;
    }
    QMessageBox *box = MakeBox(request);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, owner, [after = std::move(after)] { after(); });
    box->show();
}

void ShowMessage(const QString &text) { Show({ApplicationTitle(), text, BoxIcon::None}); }

void ShowErrorBox(const QString &message)
{
    Show({ApplicationTitle(), message + QLatin1Char('.'), BoxIcon::Error});
}

bool ShowInputBox(const QString &caption, const QString &prompt, QString &value)
{
    bool confirmed = false;
    const QString typed =
        QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &confirmed);
    if (confirmed)
        value = typed;
    return confirmed;
}

void SetBoxRecorder(std::function<void(const BoxRequest &)> recorder)
{
    Recorder() = std::move(recorder);
}

} // namespace platform
