// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace bridge {

// One gateway channel and the Qt Serial Bus device it is bridged to.
struct ChannelPair {
    QString gateway;   // ADDRESS[:DEVICE_PORT]/can0 or /can1
    QString plugin;    // socketcan, virtualcan...
    QString interface; // vcan0, can0...

    QString Name() const { return gateway + QStringLiteral(" <-> ") + plugin + ':' + interface; }
};

struct BridgeOptions {
    std::vector<ChannelPair> pairs; // one or more, each of another gateway channel
    // For every gateway channel; unset ones keep the plugin's defaults.
    std::optional<std::uint16_t> hostPort;
    std::optional<std::uint16_t> configPort;
    std::optional<int> bitRate;
};

// The bridge's command line, every option registered with its help.
platform::CommandLine BridgeCommandLine();

// The options that line holds once parsed; a name or value it refuses is a
// platform::UsageError, which the command line's Answer turns into the
// refusal.
BridgeOptions ReadOptions(const platform::CommandLine &line);

} // namespace bridge
