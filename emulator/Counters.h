// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace emulator {

struct ChannelCounters {
    std::uint64_t hostDatagrams = 0; // datagrams of records from the host
    std::uint64_t hostFrames = 0;    // records in them
    std::uint64_t toBus = 0;         // frames the bus took
    std::uint64_t overflow = 0;      // frames refused by a full transmit queue
    std::uint64_t generated = 0;     // frames the generator's node sent
    std::uint64_t generatorOverflow = 0;
    std::uint64_t fromBus = 0;       // frames that reached the controller
    std::uint64_t filtered = 0;      // of those, refused by the acceptance filter
    std::uint64_t selfReceived = 0;  // own frames back through self TX-RX
    std::uint64_t toHostFrames = 0;
    std::uint64_t toHostDatagrams = 0;
    std::uint64_t sendErrors = 0;    // datagrams to the host that the system refused
    std::uint64_t malformed = 0;     // datagrams that held no whole records
};

struct GatewayCounters {
    std::array<ChannelCounters, 2> can;
    std::uint64_t configReads = 0;
    std::uint64_t configWrites = 0;
    std::uint64_t configRefused = 0; // writes of settings the gateway cannot use or store
    std::uint64_t configMalformed = 0;
};

// The counters as lines for standard error.
QString FormatCounters(const GatewayCounters &counters);

} // namespace emulator
