// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeHarness.h"

#include "ConnectCanDevice.h"
#include "Exceptions.h"
#include "PluginHarness.h"
#include "TesterHarness.h"

#include <QElapsedTimer>
#include <csignal>
#include <stdexcept>

namespace bench {

std::unique_ptr<QCanBusDevice> VirtualNode(int channel)
{
    std::unique_ptr<QCanBusDevice> node;
    try {
        node = platform::OpenCanDevice(QStringLiteral("virtualcan"), QStringLiteral("can%1").arg(channel));
    } catch (const platform::CanDeviceError &error) {
        throw std::runtime_error("virtual CAN bus: " + error.Message.toStdString());
    }
    // A node counts as connected before the bus has heard which channel it
    // takes; until then frames on that channel pass it by.
    RunEvents(200);
    return node;
}

BridgeHarness::BridgeHarness(std::uint16_t devicePort) : hostPort(FreePort())
{
    // The bridge opens the virtual bus first and so carries it, as it would
    // where it is the only program on a virtual bus of its own.
    const QString gateway = QStringLiteral("127.0.0.1:%1/").arg(devicePort);
    // As started from a shell without TZ, whatever this process set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TZ"));
    bridge.setProcessEnvironment(environment);
    bridge.start(QStringLiteral(CORVANE_BRIDGE),
                 {gateway + "can0", "virtualcan:can0", gateway + "can1", "virtualcan:can1", "--host-port",
                  QString::number(hostPort)});
    QByteArray errors;
    QElapsedTimer waited;
    waited.start();
    while (errors.count("bridging") < 2 && bridge.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
        RunEvents(10);
        errors += bridge.readAllStandardError();
    }
    if (errors.count("bridging") < 2)
        throw std::runtime_error("corvane-bridge did not start: " + errors.toStdString());
    for (int channel = 0; channel < 2; ++channel) {
        nodes[channel] = VirtualNode(channel);
        QCanBusDevice &node = *nodes[channel];
        QObject::connect(&node, &QCanBusDevice::framesReceived,
                         [this, &node] { received += std::uint64_t(node.readAllFrames().size()); });
    }
}

BridgeHarness::~BridgeHarness()
{
    // An ended process has id 0, and kill(0, ...) would signal this whole
    // process group.
    if (bridge.state() == QProcess::Running && bridge.processId() > 0) {
        ::kill(pid_t(bridge.processId()), SIGTERM);
        bridge.waitForFinished(10000);
    }
}

} // namespace bench
