// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeApp.h"

#include "BridgeOptions.h"
#include "ChannelBridge.h"
#include "ConnectCanDevice.h"
#include "DeviceFactory.h"
#include "Exceptions.h"
#include "Expected.h"
#include "FerrixKeys.h"
#include "SignalWatcher.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <QVariant>
#include <cstdio>
#include <vector>

namespace bridge {
namespace {

void Log(const QString &line)
{
    std::fprintf(stderr, "corvane-bridge: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The gateway channel of pair with the run's settings, connected, or why not.
platform::Expected<std::unique_ptr<QCanBusDevice>> OpenGateway(const ChannelPair &pair, const BridgeOptions &options)
{
    platform::Expected<std::unique_ptr<QCanBusDevice>> created = canbus::CreateDevice(pair.gateway);
    if (!created)
        return platform::Failure{created.Error()};
    std::unique_ptr<QCanBusDevice> device = std::move(*created);
    if (options.hostPort)
        device->setConfigurationParameter(canbus::HostPortKey, *options.hostPort);
    if (options.configPort)
        device->setConfigurationParameter(canbus::ConfigPortKey, *options.configPort);
    if (options.bitRate)
        device->setConfigurationParameter(QCanBusDevice::BitRateKey, *options.bitRate);
    try {
        platform::ConnectCanDevice(*device);
    } catch (const platform::CanDeviceError &failure) {
        return platform::Failure{failure.Message};
    }
    return device;
}

// The other device of pair, connected, or why not.
platform::Expected<std::unique_ptr<QCanBusDevice>> OpenDevice(const ChannelPair &pair)
{
    try {
        return platform::OpenCanDevice(pair.plugin, pair.interface);
    } catch (const platform::CanDeviceError &failure) {
        return platform::Failure{failure.Message};
    }
}

} // namespace

int RunBridge(const QStringList &arguments)
{
    platform::CommandLine line = BridgeCommandLine();
    BridgeOptions options;
    if (const std::optional<int> status = line.Answer(arguments.mid(1), [&] { options = ReadOptions(line); }))
        return *status;

    // The gateway's devices live on a thread of their own, so that sending
    // to the gateway and reading the other devices go on side by side. It
    // ends after the bridges, which let go of those devices in it.
    QThread gatewayThread;
    gatewayThread.start();
    const auto endThread = qScopeGuard([&gatewayThread] {
        gatewayThread.quit();
        gatewayThread.wait();
    });
    std::vector<std::unique_ptr<ChannelBridge>> bridges;
    for (const ChannelPair &pair : options.pairs) {
        platform::Expected<std::unique_ptr<QCanBusDevice>> gateway = OpenGateway(pair, options);
        if (!gateway) {
            Log(QStringLiteral("%1: %2").arg(pair.gateway, gateway.Error()));
            return 1;
        }
        platform::Expected<std::unique_ptr<QCanBusDevice>> device = OpenDevice(pair);
        if (!device) {
            Log(QStringLiteral("%1:%2: %3").arg(pair.plugin, pair.interface, device.Error()));
            return 1;
        }
        (*gateway)->moveToThread(&gatewayThread);
        bridges.push_back(std::make_unique<ChannelBridge>(pair.Name(), *std::move(gateway), *std::move(device)));
    }

    const auto report = [&bridges](const QString &before) {
        for (const auto &bridge : bridges)
            Log(before + bridge->Report());
    };
    int status = 0;
    platform::SignalWatcher watcher;
    QObject::connect(&watcher, &platform::SignalWatcher::Stop, qApp, &QCoreApplication::quit);
    QObject::connect(&watcher, &platform::SignalWatcher::Report, qApp, [&report] { report({}); });
    for (const auto &bridge : bridges) {
        QObject::connect(bridge.get(), &ChannelBridge::Lost, qApp, [&status](const QString &reason) {
            Log(reason);
            status = 1;
            QCoreApplication::quit();
        });
        Log(QStringLiteral("bridging ") + bridge->Name());
    }

    QCoreApplication::exec();
    report(QStringLiteral("stopped; "));
    return status;
}

} // namespace bridge
