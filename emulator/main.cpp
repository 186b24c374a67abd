// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayApp.h"
#include "TimeZone.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // Before any thread or device reads the zone.
    platform::ReadTimeZoneOnce();
    QCoreApplication app(argc, argv);
    return emulator::RunGateway(QCoreApplication::arguments());
}
