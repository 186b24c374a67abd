#include "StateFile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace emulator {

std::optional<protocol::TGatewayConfig> LoadState(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return protocol::DefaultConfig();
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(protocol::TGatewayConfig::Size + 1);
    if (bytes.size() != protocol::TGatewayConfig::Size) {
        *error = QStringLiteral("%1 holds %2 bytes, not a %3-byte configuration record")
                     .arg(path)
                     .arg(file.size())
                     .arg(protocol::TGatewayConfig::Size);
        return std::nullopt;
    }
    protocol::TGatewayConfig::Bytes record;
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return protocol::TGatewayConfig::FromBytes(record);
}

bool SaveState(const QString &path, const protocol::TGatewayConfig &record, QString *error)
{
    const protocol::TGatewayConfig::Bytes bytes = record.ToBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()))
            != qint64(bytes.size())
        || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace emulator
