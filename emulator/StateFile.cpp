// SPDX-License-Identifier: GPL-3.0-or-later
#include "StateFile.h"

#include "FileSave.h"

#include <QFile>
#include <algorithm>

namespace emulator {

platform::Expected<protocol::TGatewayConfig> LoadState(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return protocol::DefaultConfig();
    if (!file.open(QIODevice::ReadOnly))
        return platform::Failure{QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    const QByteArray bytes = file.read(protocol::TGatewayConfig::Size + 1);
    if (bytes.size() != protocol::TGatewayConfig::Size)
        return platform::Failure{QStringLiteral("%1 holds %2 bytes, not a %3-byte configuration record")
                                     .arg(path)
                                     .arg(file.size())
                                     .arg(protocol::TGatewayConfig::Size)};
    protocol::TGatewayConfig::Bytes record;
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return protocol::TGatewayConfig::FromBytes(record);
}

platform::Expected<void> SaveState(const QString &path, const protocol::TGatewayConfig &record)
{
    const protocol::TGatewayConfig::Bytes bytes = record.ToBytes();
    try {
        platform::SaveFile(path, QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    } catch (const platform::FileError &error) {
        return platform::Failure{error.Message};
    }
    return {};
}

} // namespace emulator
