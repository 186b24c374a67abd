// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameComposer.h"

#include "TextConvert.h"

namespace tester {
namespace {

int HexText(const QString &digits) { return platform::StrToInt(QStringLiteral("0x") + digits); }

} // namespace

std::uint32_t ParseFrameId(const QString &text) { return std::uint32_t(HexText(text)); }

std::vector<std::uint8_t> ParseDataBytes(const QString &text)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 8; ++i) {
        const QString cell = platform::Trim(text.mid(3 * i, 2));
        if (cell.isEmpty())
            break;
        bytes.push_back(std::uint8_t(HexText(cell)));
    }
    return bytes;
}

} // namespace tester
