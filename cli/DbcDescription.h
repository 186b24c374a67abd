// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DbcLoad.h"

#include <string>

namespace cli {

// What corvane-cli dbc prints of a file: every message and signal as the
// reader understood them, then every diagnostic, so that a person can check
// the reading against the tool that wrote the file.
std::string DescribeText(const std::string &path, const dbc::ReadResult &read);
std::string DescribeJson(const std::string &path, const dbc::ReadResult &read);

// The line that heads a message in the text: "0x123 Engine, 8 bytes,
// standard, every 100 ms, from ECU".
std::string MessageHeading(const dbc::Message &message);

} // namespace cli
