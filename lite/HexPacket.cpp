// SPDX-License-Identifier: GPL-3.0-or-later
#include "HexPacket.h"

namespace lite {

std::optional<std::uint8_t> HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return std::uint8_t(c - '0');
    if (c >= 'A' && c <= 'F')
        return std::uint8_t(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return std::uint8_t(c - 'a' + 10);
    return std::nullopt;
}

bool ParseHexText(const QByteArray &text, int count, std::uint8_t *output)
{
    for (int i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(i) * 3;
        if (at + 1 >= text.size())
            return false;
        const std::optional<std::uint8_t> high = HexDigitValue(text[at]);
        if (!high)
            return false;
        const std::optional<std::uint8_t> low = HexDigitValue(text[at + 1]);
        if (!low)
            return false;
        output[i] = std::uint8_t(*high << 4 | *low);
    }
    return true;
}

QString FormatPacketLine(const std::uint8_t *record)
{
    static const QString prefix = QStringLiteral("接受到的CAN包:");
    static const char16_t digits[] = u"0123456789abcdef";
    QString line;
    line.reserve(prefix.size() + qsizetype(PacketSize) * 3);
    line += prefix;
    for (std::size_t i = 0; i < PacketSize; ++i) {
        line += QChar(digits[record[i] >> 4]);
        line += QChar(digits[record[i] & 0x0F]);
        line += QLatin1Char(' ');
    }
    return line;
}

} // namespace lite
