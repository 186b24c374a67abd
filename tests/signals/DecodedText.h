// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FrameDecoder.h"

#include <QByteArray>
#include <QString>

// A frame decoded as the hand table writes it.
inline QString DecodedText(const dbc::Database &database, unsigned id, bool extended,
                           const QByteArray &data)
{
    const dbc::FrameDecoder decoder(database);
    const dbc::Message *message = decoder.Find(id, extended);
    if (!message)
        return "-";
    std::vector<dbc::DecodedSignal> signalValues;
    decoder.Decode(*message, reinterpret_cast<const std::uint8_t *>(data.constData()),
                   int(data.size()), signalValues);
    QString text = QString::fromStdString(message->name) + ":";
    bool first = true;
    for (const dbc::DecodedSignal &decoded : signalValues) {
        text += first ? " " : "; ";
        first = false;
        text += QString::fromStdString(decoded.signal->name) + "=";
        if (!decoded.present) {
            text += "?";
            continue;
        }
        text += QString::fromStdString(dbc::FormatNumber(decoded.value));
        if (!decoded.signal->unit.empty())
            text += " " + QString::fromStdString(decoded.signal->unit);
        if (decoded.label)
            text += " \"" + QString::fromStdString(*decoded.label) + "\"";
    }
    return text;
}
