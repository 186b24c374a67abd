// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>

namespace lite {
namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

QFont DialogFont(const QString &face, int pointSize)
{
    QFont font;
    // AR PL UMing is a Ming (Song) face with SimSun's metrics: at 12 pixels a
    // 12-pixel line, Latin characters 6 pixels wide and Chinese ones 12, so
    // base units of 6 x 12. Noto Serif CJK is the last resort.
    font.setFamilies({face, QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Serif CJK SC")});
    // Templates are laid out at 96 dots per inch, whatever the screen says.
    font.setPixelSize(MulDiv(pointSize, 96, 72));
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const DialogBaseUnits &units, int x, int y, int cx, int cy)
{
    return {MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4),
            MulDiv(cy, units.y, 8)};
}

QSize MapDialogSize(const DialogBaseUnits &units, int cx, int cy)
{
    return MapDialogRect(units, 0, 0, cx, cy).size();
}

} // namespace lite
