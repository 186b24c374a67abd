#include "BitRateWriter.h"

#include "BitTiming.h"
#include "ConfigClient.h"

#include <memory>

namespace canbus {

BitRateOutcome WriteBitRate(const platform::GatewayChannel &channel, const QVariant &bitRate,
                            std::uint16_t configPort, std::uint16_t listenPort)
{
    bool ok = false;
    const int rate = bitRate.toInt(&ok);
    const std::optional<protocol::BitTiming> timing = ok ? protocol::TimingForBitRate(rate) : std::nullopt;
    if (!timing)
        return {QCanBusDevice::ConfigurationError,
                QStringLiteral("the gateway's 16 MHz controller cannot make a bit rate of %1 bit/s exactly")
                    .arg(bitRate.toString())};

    traffic::ConfigClientOptions options;
    options.gateway = {channel.gateway.ip, configPort};
    options.hostPort = listenPort;
    std::unique_ptr<traffic::ConfigClient> client;
    try {
        client = std::make_unique<traffic::ConfigClient>(options);
    } catch (const traffic::ConfigError &error) {
        return {QCanBusDevice::ConnectionError, error.Message};
    }
    try {
        protocol::TGatewayConfig record = client->Read().Config;
        record.Can(channel.channel).Btr0 = timing->btr0;
        record.Can(channel.channel).Btr1 = timing->btr1;
        const protocol::TGatewayConfig kept = client->Write(record).Config;
        if (kept.ToBytes() != record.ToBytes())
            return {QCanBusDevice::ConfigurationError,
                    QStringLiteral("the gateway at %1 did not keep the bit rate of CAN%2")
                        .arg(client->GatewayText())
                        .arg(channel.channel)};
    } catch (const traffic::ConfigError &error) {
        return {QCanBusDevice::ConfigurationError,
                QStringLiteral("setting the bit rate of CAN%1: %2").arg(channel.channel).arg(error.Message)};
    }
    return {};
}

} // namespace canbus
