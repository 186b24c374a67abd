// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConfigClient.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace traffic {

// A read request to many addresses at once, to find the gateways among them.
struct ConfigSweepOptions {
    // Where to ask, in network byte order, each once.
    std::vector<std::uint32_t> addresses;
    std::uint16_t configPort = protocol::GatewayConfigPort;
    // The host's end, as for ConfigClient: port 4800 by default, as the
    // gateway may answer there whatever port asked.
    std::uint32_t bindIp = 0;
    std::uint16_t hostPort = protocol::HostConfigPort;
    QString portTaken; // as ConfigClient's
    // One request every interval, so that a sweep of a subnet does not flood
    // the network or the gateways' small stacks; after each round, how long
    // the answers may take.
    std::chrono::milliseconds interval{1};
    std::chrono::milliseconds wait{1000};
    // The first round asks every address, each later one those that have not
    // answered yet: a lost request or reply costs a round, not the gateway.
    int rounds = 2;
};

// One gateway that answered: where from, and what it holds.
struct SweepAnswer {
    std::uint32_t from = 0; // network byte order
    protocol::TConfigReply reply;
};

struct SweepResult {
    // One per address and MAC address that answered (the last answer of
    // each), in the order they first came.
    std::vector<SweepAnswer> answers;
    std::size_t requests = 0;
    // Datagrams that were no configuration reply: too short, or from a port
    // other than the configuration port (the gateways' CAN traffic may
    // arrive at the same host port).
    std::size_t ignored = 0;
};

// Sends the read request to every address, paced, in rounds, and gathers
// the answers until the last round's wait is over. ConfigError when the host
// port cannot be bound or the system refuses a send.
SweepResult SweepConfig(const ConfigSweepOptions &options);

} // namespace traffic
