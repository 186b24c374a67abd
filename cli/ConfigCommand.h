// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"
#include "ConfigClient.h"
#include "ConfigKeys.h"
#include "Errors.h"
#include "GatewayAddress.h"

namespace cli {

// What every command that reads or writes the gateway's settings shares
// with config.

// --config-port and --timeout.
void AddConfigOptions(platform::CommandLine &line);

// Where to ask and how patiently: the gateway's address, -P and --bind, and
// the two above.
traffic::ConfigClientOptions ConfigOptions(const platform::CommandLine &line, const GatewayAddress &gateway);

// What config, filter and scan say of a host port that another program
// holds: how to choose another.
QString HostPortTaken();

// Reads the gateway's record, applies the edit, writes the result and
// checks what the gateway kept; prints what changed. source names where the
// edit came from, for messages.
void ChangeSettings(traffic::ConfigClient &client, const ConfigEdit &edit, const QString &source);

} // namespace cli
