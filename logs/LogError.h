// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProtocolError.h"

namespace logs {

// A log that cannot be read or written at all: "cannot read FILE: reason",
// "FILE: not an ASC log", a write that failed. A bad line or object of a
// log that can be read otherwise is no error but a skip (LogReader::Skip).
class LogError : public protocol::Error {
public:
    using Error::Error;
};

} // namespace logs
