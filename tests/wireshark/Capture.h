#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace wiresharktest {

// One UDP datagram between two ports of 127.0.0.1.
struct Datagram {
    quint16 from;
    quint16 to;
    QByteArray payload;
};

// Writes the datagrams as a pcap file of raw IPv4 packets, one a
// millisecond, in order; false when the file cannot be written.
bool WriteCapture(const QString &path, const QList<Datagram> &datagrams);

} // namespace wiresharktest
