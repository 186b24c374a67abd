// SPDX-License-Identifier: GPL-3.0-or-later
#include "Counters.h"

namespace emulator {

QString FormatCounters(const GatewayCounters &counters)
{
    QString text = QStringLiteral("counters:\n");
    for (int channel = 0; channel < 2; ++channel) {
        const ChannelCounters &c = counters.can[std::size_t(channel)];
        text += QStringLiteral("  CAN%1 from host: %2 frames in %3 datagrams, %4 malformed dropped; "
                               "to bus: %5 taken, %6 dropped (transmit queue full)\n")
                    .arg(channel)
                    .arg(c.hostFrames)
                    .arg(c.hostDatagrams)
                    .arg(c.malformed)
                    .arg(c.toBus)
                    .arg(c.overflow);
        text += QStringLiteral("  CAN%1 from bus: %2 frames, %3 filtered out, %4 self-received; "
                               "generated: %5 sent, %6 dropped\n")
                    .arg(channel)
                    .arg(c.fromBus)
                    .arg(c.filtered)
                    .arg(c.selfReceived)
                    .arg(c.generated)
                    .arg(c.generatorOverflow);
        text += QStringLiteral("  CAN%1 to host: %2 frames in %3 datagrams, %4 send errors\n")
                    .arg(channel)
                    .arg(c.toHostFrames)
                    .arg(c.toHostDatagrams)
                    .arg(c.sendErrors);
    }
    text += QStringLiteral("  configuration: %1 reads, %2 writes, %3 refused, %4 malformed dropped")
                .arg(counters.configReads)
                .arg(counters.configWrites)
                .arg(counters.configRefused)
                .arg(counters.configMalformed);
    return text;
}

} // namespace emulator
