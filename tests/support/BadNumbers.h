// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace testsupport {

// One text for each class of text that the form programs' integer
// conversion refuses, as typed into a field.
struct BadNumber {
    const char *kind;
    QString text;
};

// As typed into a decimal field (ports, counts, octets).
inline QList<BadNumber> BadDecimalTexts()
{
    return {
        {"empty", QString()},
        {"sign only", QStringLiteral("-")},
        {"prefix only", QStringLiteral("0x")},
        {"sign before prefix", QStringLiteral("-$10")},
        {"trailing blank", QStringLiteral("4000 ")},
        {"letters after digits", QStringLiteral("48OO")},
        {"overflow", QStringLiteral("2147483648")},
        {"nine significant hex digits", QStringLiteral("$1FFFFFFFF")},
        {"Chinese character", QStringLiteral("40四0")},
    };
}

// As typed into a field of bare hexadecimal digits, to which the program
// puts "0x" in front before converting (identifiers, codes, masks, timing).
inline QList<BadNumber> BadHexTexts()
{
    return {
        {"empty", QString()},
        {"sign only", QStringLiteral("-")},
        {"prefix only", QStringLiteral("$")},
        {"sign before prefix", QStringLiteral("-0x7F")},
        {"sign before digits", QStringLiteral("-1")},
        {"prefix typed", QStringLiteral("0x12")},
        {"trailing blank", QStringLiteral("7F ")},
        {"blanks between digits", QStringLiteral("12 34 5678")},
        {"letter after digits", QStringLiteral("7G")},
        {"overflow", QStringLiteral("FFFFFFFFFF")},
        {"nine significant hex digits", QStringLiteral("1FFFFFFFF")},
        {"Chinese character", QStringLiteral("7七")},
    };
}

// The conversion's message for text, as the error box shows it.
inline QString ConversionMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value.").arg(text);
}

} // namespace testsupport
