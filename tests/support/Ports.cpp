#include "Ports.h"

#include "UdpPeer.h"

#include <QDir>

namespace testsupport {

quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

quint16 FreePortPair() { return UdpPeer(2).Port(); }

int OpenDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace testsupport
