// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeApp.h"
#include "TimeZone.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // Before any thread or device reads the zone.
    platform::ReadTimeZoneOnce();
    QCoreApplication app(argc, argv);
    return bridge::RunBridge(QCoreApplication::arguments());
}
