// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCanBusDevice>
#include <cstdint>

namespace canbus {

// The device's own configuration parameters, each an integer port, read
// when the device connects. HostPortKey: the local port the gateway sends its
// CAN traffic to (4800 by default, or CORVANE_HOST_PORT from the
// environment). ConfigPortKey: the gateway's configuration port (3000, or
// CORVANE_CONFIG_PORT from the environment), asked only when BitRateKey is
// set. The variables serve programs that cannot set parameters.
constexpr auto HostPortKey = QCanBusDevice::UserKey;
constexpr auto ConfigPortKey = QCanBusDevice::ConfigurationKey(QCanBusDevice::UserKey + 1);

constexpr std::uint16_t DefaultHostPort = 4800;
constexpr const char *HostPortVariable = "CORVANE_HOST_PORT";
constexpr const char *ConfigPortVariable = "CORVANE_CONFIG_PORT";

} // namespace canbus
