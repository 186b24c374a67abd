// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>

namespace lite {

// The dialog font's base units in pixels: the average width of the Latin
// letters and the character height. A dialog unit is a quarter of the first
// horizontally and an eighth of the second vertically.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// The font a template names, at the pixel height of its points at 96 dots
// per inch, falling back on the nearest Song typefaces when the named one is
// missing.
QFont DialogFont(const QString &face, int pointSize);

DialogBaseUnits BaseUnitsOf(const QFont &font);

// Dialog units to pixels, rounded to the nearest pixel.
QRect MapDialogRect(const DialogBaseUnits &units, int x, int y, int cx, int cy);
QSize MapDialogSize(const DialogBaseUnits &units, int cx, int cy);

} // namespace lite
