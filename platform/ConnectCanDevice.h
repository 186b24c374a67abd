#pragma once

#include <QCanBusDevice>
#include <QString>

namespace platform {

// Connects device and, as some backends connect in the background, runs
// events until it is connected or has given up (ten seconds at most). False
// with the reason in error.
bool ConnectCanDevice(QCanBusDevice &device, QString *error);

} // namespace platform
