// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace lite {

// Every packet the compact tester sends is one frame record long, and every
// received datagram is listed record by record.
constexpr std::size_t PacketSize = protocol::FrameSize;

// The value of one hexadecimal digit, either case; nothing for any other
// character, a byte of a Chinese character included.
std::optional<std::uint8_t> HexDigitValue(char c);

// Reads count bytes from text (bytes of the ANSI code page), each written as
// two hexadecimal digits followed by one separator character that is never
// looked at. False at the first character that is no digit where a digit is
// due, or where text ends before a byte is complete.
bool ParseHexText(const QByteArray &text, int count, std::uint8_t *output);

// The packet list's line for one received record: the prefix, then each of
// the 13 bytes as two lower-case digits and a blank.
QString FormatPacketLine(const std::uint8_t *record);

} // namespace lite
