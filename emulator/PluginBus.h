// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanBus.h"
#include "Expected.h"

#include <QCanBusDevice>
#include <memory>

namespace emulator {

// A channel on a Qt Serial Bus device ("socketcan" "can0", "virtualcan"
// "can0"...): the real bus paces the frames.
class PluginBus : public CanBus {
public:
    // A connected device, or the plugin's or the device's reason.
    static platform::Expected<std::unique_ptr<PluginBus>> Open(const QString &plugin, const QString &interface);

    bool Transmit(const protocol::BusFrame &frame) override;
    bool Inject(const protocol::BusFrame &frame) override;
    void SetTiming(const protocol::BitTiming &timing) override;

private:
    PluginBus(std::unique_ptr<QCanBusDevice> device, QString name);
    void ReadFrames();

    std::unique_ptr<QCanBusDevice> device;
    const QString name;
};

} // namespace emulator
