// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCanBusDevice>
#include <QProcess>
#include <cstdint>
#include <memory>

namespace bench {

// A connected node of this process on can<channel> of Qt's virtual CAN bus.
std::unique_ptr<QCanBusDevice> VirtualNode(int channel);

// Qt's virtual CAN bus with a node of this process on can0 and one on can1
// (the bridge opens it first and so carries it), and a corvane-bridge
// process between them and both channels of the gateway at
// 127.0.0.1:devicePort, at a free host port.
class BridgeHarness {
public:
    explicit BridgeHarness(std::uint16_t devicePort);
    ~BridgeHarness();

    std::uint16_t HostPort() const { return hostPort; }
    // Frames the two nodes have read off the virtual bus.
    std::uint64_t ReceivedFrames() const { return received; }
    QCanBusDevice &Node(int channel) { return *nodes[channel]; }

private:
    std::uint16_t hostPort = 0;
    std::unique_ptr<QCanBusDevice> nodes[2];
    std::uint64_t received = 0;
    QProcess bridge;
};

} // namespace bench
