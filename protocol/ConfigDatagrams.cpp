// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigDatagrams.h"

#include <algorithm>

namespace protocol {
namespace {

const QByteArray WriteMarker("\xAA\xBB", 2);

void AppendBytes(QByteArray &datagram, const std::uint8_t *bytes, std::size_t count)
{
    datagram.append(reinterpret_cast<const char *>(bytes), qsizetype(count));
}

TGatewayConfig RecordAt(const std::uint8_t *bytes)
{
    TGatewayConfig::Bytes record;
    std::copy(bytes, bytes + TGatewayConfig::Size, record.begin());
    return TGatewayConfig::FromBytes(record);
}

} // namespace

QByteArray WriteDatagram(const TGatewayConfig &config)
{
    const TGatewayConfig::Bytes record = config.ToBytes();
    QByteArray datagram = WriteMarker;
    AppendBytes(datagram, record.data(), record.size());
    return datagram;
}

QByteArray ReadRequest() { return QByteArray("\xCC\xDD", 2); }

ConfigCommand ParseConfigCommand(const QByteArray &datagram)
{
    ConfigCommand command;
    if (datagram == ReadRequest()) {
        command.kind = ConfigCommand::Read;
    } else if (datagram.size() == WriteMarker.size() + TGatewayConfig::Size
               && datagram.startsWith(WriteMarker)) {
        command.kind = ConfigCommand::Write;
        command.record = RecordAt(reinterpret_cast<const std::uint8_t *>(datagram.constData())
                                  + WriteMarker.size());
    }
    return command;
}

QByteArray ReplyDatagram(const TConfigReply &reply)
{
    const TGatewayConfig::Bytes record = reply.Config.ToBytes();
    QByteArray datagram;
    AppendBytes(datagram, record.data(), record.size());
    AppendBytes(datagram, reply.Mac.data(), reply.Mac.size());
    return datagram;
}

std::optional<TConfigReply> ParseReply(const char *data, int length)
{
    if (length < TConfigReply::Size)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data);
    TConfigReply reply;
    reply.Config = RecordAt(bytes);
    std::copy(bytes + TGatewayConfig::Size, bytes + TConfigReply::Size, reply.Mac.begin());
    return reply;
}

} // namespace protocol
