#include "FormWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

void SetUpFormWindow(QWidget *form)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    form->setFont(font);
    form->setFixedSize(form->size());
    form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

} // namespace platform
