// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayApp.h"

#include "Gateway.h"
#include "Generator.h"
#include "Log.h"
#include "Options.h"
#include "SignalWatcher.h"
#include "StateFile.h"

#include <QCoreApplication>

namespace emulator {

int RunGateway(const QStringList &arguments)
{
    platform::CommandLine line = GatewayCommandLine();
    GatewayOptions options;
    if (const std::optional<int> status = line.Answer(arguments.mid(1), [&] { options = ReadOptions(line); }))
        return *status;

    // Taken before "listening on" is printed: whoever waits for that line may
    // signal at once, and SIGUSR1's default action would end the gateway.
    // A signal caught before the loop runs waits in the watcher's pipe.
    platform::SignalWatcher watcher;
    const platform::Expected<protocol::TGatewayConfig> record =
        options.stateFile.isEmpty() ? protocol::DefaultConfig() : LoadState(options.stateFile);
    if (!record) {
        Log(record.Error());
        return 1;
    }
    platform::Expected<Buses> buses = OpenBuses(options);
    if (!buses) {
        Log(buses.Error());
        return 1;
    }
    Gateway gateway(options, *record, *std::move(buses));
    if (const platform::Expected<void> started = gateway.Start(); !started) {
        Log(started.Error());
        return 1;
    }

    QObject::connect(&watcher, &platform::SignalWatcher::Stop, qApp, &QCoreApplication::quit);
    QObject::connect(&watcher, &platform::SignalWatcher::Report, &gateway,
                     [&gateway] { Log(FormatCounters(gateway.Counters())); });

    std::vector<std::unique_ptr<Generator>> generators;
    for (const GeneratorChoice &choice : options.generators) {
        const int channel = choice.channel;
        auto &generator = generators.emplace_back(std::make_unique<Generator>(choice, quint32(generators.size() + 1)));
        QObject::connect(generator.get(), &Generator::Frame, &gateway,
                         [&gateway, channel](const protocol::BusFrame &frame) { gateway.Generated(channel, frame); });
        QObject::connect(generator.get(), &Generator::Finished, &gateway,
                         [] { Log(QStringLiteral("generator done")); });
        generator->Start();
    }

    QCoreApplication::exec();
    Log(QStringLiteral("stopped; ") + FormatCounters(gateway.Counters()));
    return 0;
}

} // namespace emulator
