// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigRecords.h"

#include <algorithm>

namespace testsupport {

QByteArray RecordBytes(const protocol::TGatewayConfig &config)
{
    const protocol::TGatewayConfig::Bytes bytes = config.ToBytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray ReplyBytes(const protocol::TGatewayConfig &config)
{
    return protocol::ReplyDatagram({config, GatewayMac});
}

QByteArray WriteBytes(const protocol::TGatewayConfig &config) { return protocol::WriteDatagram(config); }

protocol::TGatewayConfig RecordOf(const QByteArray &bytes)
{
    protocol::TGatewayConfig::Bytes raw{};
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), qsizetype(raw.size())), raw.begin());
    return protocol::TGatewayConfig::FromBytes(raw);
}

} // namespace testsupport
