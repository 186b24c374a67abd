// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCanBusDevice>
#include <cstdint>
#include <memory>

namespace bench {

// Both channels of a gateway at 127.0.0.1:devicePort as devices of the
// ferrix plugin, connected at a free host port, each read as an application
// reads it: readAllFrames whenever framesReceived comes.
class PluginHarness {
public:
    explicit PluginHarness(std::uint16_t devicePort);
    ~PluginHarness();

    std::uint16_t HostPort() const { return hostPort; }
    std::uint64_t ReceivedFrames() const { return received; }
    QCanBusDevice &Channel(int channel) { return *devices[channel]; }

private:
    std::uint16_t hostPort = 0;
    std::unique_ptr<QCanBusDevice> devices[2];
    std::uint64_t received = 0;
};

// A free UDP port on every local address right now.
std::uint16_t FreePort();

} // namespace bench
