#include "StateFile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace emulator {

std::optional<config::TGatewayConfig> LoadState(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return config::DefaultConfig();
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(config::TGatewayConfig::Size + 1);
    if (bytes.size() != config::TGatewayConfig::Size) {
        *error = QStringLiteral("%1 holds %2 bytes, not a %3-byte configuration record")
                     .arg(path)
                     .arg(file.size())
                     .arg(config::TGatewayConfig::Size);
        return std::nullopt;
    }
    config::TGatewayConfig::Bytes record;
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return config::TGatewayConfig::FromBytes(record);
}

bool SaveState(const QString &path, const config::TGatewayConfig &record, QString *error)
{
    const config::TGatewayConfig::Bytes bytes = record.ToBytes();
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
