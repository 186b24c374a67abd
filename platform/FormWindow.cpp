// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {
namespace {

// The forms are laid out for "MS Sans Serif" at 11 pixels: a 13-pixel line,
// Latin letters 5 to 6 pixels wide on average, Chinese characters 12. Where
// it is missing, WenQuanYi Micro Hei at the same height comes closest of the
// Debian fonts: the same line height and dialog base units (6 x 13), Latin
// texts within a pixel or two of the forms' own label widths, and Chinese
// characters of 11 pixels. Sans serifs with a Chinese fallback run wider
// (DejaVu Sans by up to 15 pixels on a label) or lower (Liberation Sans:
// 12-pixel line).
QFont FormFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(11);
    return font;
}

} // namespace

void SetUpFormWindow(QWidget *form)
{
    form->setFont(FormFont());
    form->setFixedSize(form->size());
    form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

} // namespace platform
