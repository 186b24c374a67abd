// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitRateWriter.h"

#include "ConfigClient.h"
#include "FerrixLog.h"

namespace canbus {

platform::Expected<protocol::BitTiming> TimingForBitRate(const QVariant &bitRate)
{
    bool ok = false;
    const int rate = bitRate.toInt(&ok);
    const std::optional<protocol::BitTiming> timing = ok ? protocol::TimingForBitRate(rate) : std::nullopt;
    if (!timing)
        return platform::Failure{
            QStringLiteral("the gateway's 16 MHz controller cannot make a bit rate of %1 bit/s exactly")
                .arg(bitRate.toString())};
    return *timing;
}

platform::Expected<void> WriteTiming(const platform::GatewayChannel &channel, const protocol::BitTiming &timing,
                                     std::uint16_t configPort, std::uint16_t listenPort)
{
    traffic::ConfigClientOptions options;
    options.gateway = {channel.gateway.ip, configPort};
    options.hostPort = listenPort;
    try {
        traffic::ConfigClient client(options);
        protocol::TGatewayConfig record = client.Read().Config;
        protocol::TCanChannelConfig &can = record.Can(channel.channel);
        // Each write rewrites the gateway's stored settings and restarts
        // its controller.
        if (can.Btr0 == timing.btr0 && can.Btr1 == timing.btr1) {
            qCDebug(ferrixLog, "%s already runs at BTR0 %02X BTR1 %02X", qPrintable(channel.Name()), timing.btr0,
                    timing.btr1);
            return {};
        }
        can.Btr0 = timing.btr0;
        can.Btr1 = timing.btr1;
        if (client.Write(record).Config.ToBytes() != record.ToBytes())
            return platform::Failure{QStringLiteral("the gateway at %1 did not keep the bit rate of CAN%2")
                                         .arg(client.GatewayText())
                                         .arg(channel.channel)};
        qCInfo(ferrixLog, "wrote BTR0 %02X BTR1 %02X into %s", timing.btr0, timing.btr1, qPrintable(channel.Name()));
    } catch (const traffic::ConfigError &error) {
        return platform::Failure{QStringLiteral("setting the bit rate of CAN%1: %2")
                                     .arg(channel.channel)
                                     .arg(error.Message)};
    }
    return {};
}

} // namespace canbus
