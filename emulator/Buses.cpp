// SPDX-License-Identifier: GPL-3.0-or-later
#include "Buses.h"

#include "NoBus.h"
#include "PluginBus.h"

namespace emulator {

platform::Expected<Buses> OpenBuses(const GatewayOptions &options)
{
    Buses buses;
    for (int channel = 0; channel < 2; ++channel) {
        const BusChoice &choice = options.buses[std::size_t(channel)];
        std::unique_ptr<CanBus> &bus = buses.channel[std::size_t(channel)];
        switch (choice.kind) {
        case BusChoice::Loop:
            if (!buses.wire)
                buses.wire = std::make_unique<LoopWire>(options.paced);
            bus = buses.wire->End(channel);
            break;
        case BusChoice::None:
            bus = std::make_unique<NoBus>();
            break;
        case BusChoice::Plugin: {
            platform::Expected<std::unique_ptr<PluginBus>> opened = PluginBus::Open(choice.plugin, choice.interface);
            if (!opened)
                return platform::Failure{QStringLiteral("CAN%1 on %2:%3: %4")
                                             .arg(channel)
                                             .arg(choice.plugin, choice.interface, opened.Error())};
            bus = *std::move(opened);
            break;
        }
        }
    }
    return buses;
}

} // namespace emulator
