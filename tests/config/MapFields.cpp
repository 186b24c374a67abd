// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapFields.h"

MapFields::MapFields()
{
    const QStringList host = {"192", "168", "0", "55"};
    const QStringList device = {"192", "168", "0", "101"};
    for (int octet = 0; octet < 4; ++octet) {
        texts[QStringLiteral("EditHostIP%1").arg(octet)] = host[octet];
        texts[QStringLiteral("EditDevIP%1").arg(octet)] = device[octet];
    }
    texts["EditHostUdpPort"] = "4800";
    texts["EditDevUdpPort"] = "4000";
    for (const QString can : {"Can0", "Can1"}) {
        texts["EditAccCode" + can] = "00000000";
        texts["EditAccMask" + can] = "FFFFFFFF";
        texts["EditTimer0" + can] = "00";
        texts["EditTimer1" + can] = "14";
        items["ComboBoxFilter" + can] = 0;
        checks["CheckBoxMode" + can] = false;
    }
}
