#include "ConfigDatagrams.h"

#include <algorithm>

namespace config {

QByteArray WriteDatagram(const TGatewayConfig &config)
{
    const TGatewayConfig::Bytes record = config.ToBytes();
    QByteArray datagram("\xAA\xBB", 2);
    datagram.append(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
    return datagram;
}

QByteArray ReadRequest() { return QByteArray("\xCC\xDD", 2); }

std::optional<TConfigReply> ParseReply(const char *data, int length)
{
    if (length < TConfigReply::Size)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data);
    TGatewayConfig::Bytes record;
    std::copy(bytes, bytes + TGatewayConfig::Size, record.begin());
    TConfigReply reply;
    reply.Config = TGatewayConfig::FromBytes(record);
    std::copy(bytes + TGatewayConfig::Size, bytes + TConfigReply::Size, reply.Mac.begin());
    return reply;
}

} // namespace config
