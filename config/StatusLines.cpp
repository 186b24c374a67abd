// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLines.h"

#include "TextConvert.h"

#include <QStringList>

namespace config {

QString DataSentLine() { return QStringLiteral("Data sent"); }

QString MacLine(const std::array<std::uint8_t, 6> &mac)
{
    QStringList bytes;
    for (const std::uint8_t byte : mac)
        bytes << platform::IntToHex(byte, 2);
    return QStringLiteral("MAC Address:") + bytes.join(QLatin1Char('-'));
}

QString TrafficLine(const QString &fromIP, quint16 port, int bytes)
{
    return QStringLiteral("FromIP:%1:Port:%2:Bytes:%3")
        .arg(fromIP, QString::number(port), QString::number(bytes));
}

} // namespace config
