// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace emulator {

// How a channel reaches its CAN bus.
struct BusChoice {
    enum Kind { Loop, None, Plugin };
    Kind kind = Loop;
    QString plugin;    // Plugin: the Qt Serial Bus backend, "socketcan"
    QString interface; // Plugin: its interface, "can0"
};

// --generate CHANNEL:RATE[:ID-pattern]: frames that another node sends on
// CHANNEL's bus, RATE a second. Each --generate adds a node.
struct GeneratorChoice {
    enum IdKind { Random, Increment, Fixed };
    int channel = 0;
    double rate = 0;
    IdKind ids = Random;
    std::uint32_t fixedId = 0;
    bool extended = false; // Fixed: more than three hex digits
    std::uint64_t count = 0; // 0: no end
};

struct GatewayOptions {
    QString listen = QStringLiteral("127.0.0.1");
    std::uint16_t configPort = 3000;
    std::array<BusChoice, 2> buses;
    QString stateFile;
    platform::MacAddress mac{0x02, 0x43, 0x56, 0x47, 0x57, 0x01};
    int batchRecords = 50;
    int batchWaitMs = 0;
    bool paced = true;
    std::vector<GeneratorChoice> generators;
    bool verbose = false;
};

// The gateway's command line, every option registered with its help.
platform::CommandLine GatewayCommandLine();

// The options that line holds once parsed; a value it refuses is a
// platform::UsageError, which the command line's Answer turns into the
// refusal.
GatewayOptions ReadOptions(const platform::CommandLine &line);

} // namespace emulator
