// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace dbc {

// A DBC file's bytes as UTF-8 text. Files come in UTF-8 and in Windows-1252:
// one that is valid UTF-8 (a byte-order mark dropped) is taken as it is, any
// other is read as Windows-1252.
struct FileText {
    std::string utf8;
    bool fromWindows1252 = false;
};

FileText DecodeFileText(std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);

} // namespace dbc
