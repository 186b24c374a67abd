// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace wiresharktest {

// One UDP datagram between two ports of 127.0.0.1, and how many of its
// payload bytes the capture keeps: all of them (-1), or as few as a capture
// with a small snap length keeps (editcap -s).
struct Datagram {
    quint16 from;
    quint16 to;
    QByteArray payload;
    qsizetype captured = -1;
};

// Writes the datagrams as a pcap file of raw IPv4 packets, one a
// millisecond, in order; false when the file cannot be written.
bool WriteCapture(const QString &path, const QList<Datagram> &datagrams);

} // namespace wiresharktest
