// SPDX-License-Identifier: GPL-3.0-or-later
#include "Ports.h"

#include "PortReservation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QUdpSocket>
#include <memory>
#include <vector>

namespace testsupport {

namespace {

// The ports the system hands to sockets that send unbound. A port chosen
// here is bound later by another program; inside this range any parallel
// test's unbound socket could be given it meanwhile.
std::pair<int, int> EphemeralRange()
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = file.readAll().simplified().split(' ');
        if (bounds.size() == 2)
            return {bounds[0].toInt(), bounds[1].toInt()};
    }
    return {32768, 60999};
}

// count consecutive ports, free on every local address right now, outside
// the ephemeral range and reserved for this process, picked at random so
// that parallel tests rarely try the same ones.
quint16 FreePorts(int count)
{
    const auto [low, high] = EphemeralRange();
    const int below = std::max(0, low - 10000);      // 10000 .. low - 1
    const int above = std::max(0, 65536 - count - high); // high + 1 .. 65536 - count
    Q_ASSERT(below + above > 0);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int pick = int(QRandomGenerator::global()->bounded(below + above));
        const int first = pick < below ? 10000 + pick : high + 1 + (pick - below);
        if (!ReservePorts(first, count))
            continue;
        std::vector<std::unique_ptr<QUdpSocket>> probes;
        bool free = true;
        for (int port = first; free && port < first + count; ++port) {
            probes.push_back(std::make_unique<QUdpSocket>());
            free = probes.back()->bind(QHostAddress::AnyIPv4, quint16(port), QAbstractSocket::DontShareAddress);
        }
        if (free)
            return quint16(first);
        ReleasePorts(first, count);
    }
    return 0;
}

// The sockets that processId holds open, as "socket:[INODE]".
QSet<QString> SocketsOf(qint64 processId)
{
    QSet<QString> sockets;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(processId));
    for (const QString &name : descriptors.entryList(QDir::Files | QDir::System))
        sockets.insert(QFileInfo(descriptors.filePath(name)).symLinkTarget().section(QLatin1Char('/'), -1));
    return sockets;
}

} // namespace

quint16 FreeUdpPort() { return FreePorts(1); }

quint16 FreePortPair() { return FreePorts(2); }

bool PortIsFree(quint16 port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress);
}

bool PortBound(quint16 port, qint64 processId)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QSet<QString> sockets = processId > 0 ? SocketsOf(processId) : QSet<QString>();
    // Lines like "  12: 00000000:12C0 00000000:0000 07 ... 0 1353084 2 ...":
    // the local address and port in hex, and the socket's inode tenth.
    const QByteArray local = QByteArray(":") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0') + ' ';
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 9 && (fields[1] + ' ').endsWith(local)
            && (processId <= 0 || sockets.contains(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(fields[9])))))
            return true;
    }
    return false;
}

int OpenDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

} // namespace testsupport
