#include "ConfigService.h"

#include "ConfigDatagrams.h"

#include <algorithm>

namespace emulator {

ConfigCommand ParseConfigCommand(const QByteArray &datagram)
{
    ConfigCommand command;
    if (datagram == config::ReadRequest()) {
        command.kind = ConfigCommand::Read;
    } else if (datagram.size() == 2 + config::TGatewayConfig::Size && datagram.startsWith("\xAA\xBB")) {
        config::TGatewayConfig::Bytes record;
        std::copy(datagram.begin() + 2, datagram.end(), record.begin());
        command.kind = ConfigCommand::Write;
        command.record = config::TGatewayConfig::FromBytes(record);
    }
    return command;
}

QByteArray ConfigReply(const config::TGatewayConfig &record, const std::array<std::uint8_t, 6> &mac)
{
    const config::TGatewayConfig::Bytes bytes = record.ToBytes();
    QByteArray reply(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    reply.append(reinterpret_cast<const char *>(mac.data()), qsizetype(mac.size()));
    return reply;
}

} // namespace emulator
