// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcText.h"

#include <cstdint>

namespace dbc {
namespace {

// Windows-1252's 0x80..0x9F; the five it leaves undefined stay the C1
// controls of the same number, as browsers read them.
constexpr char16_t High1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = std::uint8_t(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t code;
        char32_t lowest;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, lowest = 0x10000;
        } else {
            return false;
        }
        if (i + std::size_t(extra) >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = std::uint8_t(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

FileText DecodeFileText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes))
        return {std::string(bytes), false};
    FileText text{{}, true};
    text.utf8.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = std::uint8_t(c);
        if (byte < 0x80)
            text.utf8 += c;
        else if (byte < 0xA0)
            AppendUtf8(text.utf8, High1252[byte - 0x80]);
        else
            AppendUtf8(text.utf8, byte);
    }
    return text;
}

} // namespace dbc
