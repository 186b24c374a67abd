// SPDX-License-Identifier: GPL-3.0-or-later
// A datagram from the gateway's configuration port as the configurator takes
// it: parsed as a reply, shown in the settings fields and the status panels,
// and the shown fields built back into a record.

#include "Check.h"
#include "ConfigDatagrams.h"
#include "ConfigFields.h"
#include "MapFields.h"
#include "StatusLines.h"

#include <QString>
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int length = size > std::size_t(INT_MAX) ? INT_MAX : int(size);
    const std::optional<protocol::TConfigReply> reply =
        protocol::ParseReply(reinterpret_cast<const char *>(data), length);
    if (!reply) {
        FUZZ_CHECK(length < protocol::TConfigReply::Size);
        return 0;
    }
    FUZZ_CHECK(length >= protocol::TConfigReply::Size);

    MapFields fields;
    config::ShowConfig(fields, reply->Config);
    const QString mac = config::MacLine(reply->Mac);
    FUZZ_CHECK(mac.size() == 12 + 6 * 2 + 5);
    const QString traffic = config::TrafficLine(QStringLiteral("127.0.0.1"), 3000, length);
    FUZZ_CHECK(traffic.endsWith(QStringLiteral(":Bytes:") + QString::number(length)));

    // Whatever a reply holds, the fields it fills hold numbers again: a Write
    // right after a Read never stops at a field the gateway filled.
    const protocol::TGatewayConfig built = config::BuildConfig(fields);
    const protocol::TGatewayConfig &shown = reply->Config;
    FUZZ_CHECK(built.HostIP == shown.HostIP && built.HostUdpPort == shown.HostUdpPort);
    FUZZ_CHECK(built.DevIP == shown.DevIP && built.DevUdpPort == shown.DevUdpPort);
    for (int channel = 0; channel < 2; ++channel) {
        const protocol::TCanChannelConfig &a = built.Can(channel);
        const protocol::TCanChannelConfig &b = shown.Can(channel);
        FUZZ_CHECK(a.AccCode == b.AccCode && a.AccMask == b.AccMask);
        FUZZ_CHECK(a.Btr0 == b.Btr0 && a.Btr1 == b.Btr1);
        FUZZ_CHECK((a.SelfTxRx != 0) == (b.SelfTxRx != 0));
        if (b.FilterMode <= 1)
            FUZZ_CHECK(a.FilterMode == b.FilterMode);
    }
    return 0;
}
