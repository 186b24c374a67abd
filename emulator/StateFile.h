// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Expected.h"
#include "GatewayConfig.h"

#include <QString>

namespace emulator {

// The gateway's flash: the 44-byte configuration record in a file of its own.

// The stored record; the defaults when the file does not exist yet; a
// failure naming the file when it cannot be read or is not a record.
platform::Expected<protocol::TGatewayConfig> LoadState(const QString &path);

// Replaces the file as a whole: a reader sees the old record or the new one,
// never a part of either, and a write that fails leaves the old record.
platform::Expected<void> SaveState(const QString &path, const protocol::TGatewayConfig &record);

} // namespace emulator
