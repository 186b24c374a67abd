#pragma once

#include "GatewayConfig.h"

#include <QString>
#include <optional>

namespace emulator {

// The gateway's flash: the 44-byte configuration record in a file of its own.

// The stored record; the defaults when the file does not exist yet; none,
// with the reason in error, when it cannot be read or is not a record.
std::optional<protocol::TGatewayConfig> LoadState(const QString &path, QString *error);

// Replaces the file as a whole: a reader sees the old record or the new one,
// never a part of either.
bool SaveState(const QString &path, const protocol::TGatewayConfig &record, QString *error);

} // namespace emulator
