// SPDX-License-Identifier: GPL-3.0-or-later
#include "Capture.h"

#include <QFile>

namespace wiresharktest {
namespace {

// The pcap headers are in the writer's byte order, announced by the magic
// number; IP and UDP headers in network order.
void AppendLittle(QByteArray &bytes, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.append(char(value >> (8 * i)));
}

void AppendBig(QByteArray &bytes, quint32 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char(value >> (8 * i)));
}

constexpr quint32 Loopback = 0x7F000001;
constexpr int IpHeaderSize = 20;
constexpr int UdpHeaderSize = 8;
constexpr quint32 RawIpLinkType = 101;

quint16 HeaderChecksum(const QByteArray &header)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < header.size(); i += 2)
        sum += quint32(quint8(header[i])) << 8 | quint8(header[i + 1]);
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

QByteArray Packet(const Datagram &datagram)
{
    const int udpLength = UdpHeaderSize + int(datagram.payload.size());
    QByteArray ip;
    AppendBig(ip, 0x45, 1); // version 4, five words of header
    AppendBig(ip, 0, 1);
    AppendBig(ip, quint32(IpHeaderSize + udpLength), 2);
    AppendBig(ip, 0, 4);    // identification, no fragments
    AppendBig(ip, 64, 1);   // time to live
    AppendBig(ip, 17, 1);   // UDP
    AppendBig(ip, 0, 2);    // checksum, filled in below
    AppendBig(ip, Loopback, 4);
    AppendBig(ip, Loopback, 4);
    const quint16 checksum = HeaderChecksum(ip);
    ip[10] = char(checksum >> 8);
    ip[11] = char(checksum);

    QByteArray packet = ip;
    AppendBig(packet, datagram.from, 2);
    AppendBig(packet, datagram.to, 2);
    AppendBig(packet, quint32(udpLength), 2);
    AppendBig(packet, 0, 2); // no checksum, as IPv4 allows
    return packet + datagram.payload;
}

} // namespace

bool WriteCapture(const QString &path, const QList<Datagram> &datagrams)
{
    QByteArray file;
    AppendLittle(file, 0xA1B2C3D4, 4);
    AppendLittle(file, 2, 2);
    AppendLittle(file, 4, 2);
    AppendLittle(file, 0, 4); // time zone
    AppendLittle(file, 0, 4); // accuracy
    AppendLittle(file, 0x40000, 4);
    AppendLittle(file, RawIpLinkType, 4);
    quint32 millisecond = 0;
    for (const Datagram &datagram : datagrams) {
        const QByteArray packet = Packet(datagram);
        const QByteArray kept = datagram.captured < 0
                                    ? packet
                                    : packet.left(IpHeaderSize + UdpHeaderSize + datagram.captured);
        AppendLittle(file, millisecond / 1000, 4);
        AppendLittle(file, millisecond % 1000 * 1000, 4);
        AppendLittle(file, quint32(kept.size()), 4);
        AppendLittle(file, quint32(packet.size()), 4);
        file += kept;
        ++millisecond;
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

} // namespace wiresharktest
