// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFrame.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// BLF files put together byte by byte, as the tools lay them out, for the
// readers' tests; frames as one line of text each, for comparing; and
// frames of two channels as candump logs them, for round trips.
namespace blftest {

// An object of header version 1 or 2 with its time stamp (flags: 1 for
// 10 µs units, 2 for nanoseconds).
QByteArray Object(quint32 type, const QByteArray &body, quint64 stamp, int version = 1, quint32 flags = 2);
// A LOG_CONTAINER of data: method 0 stored, 2 zlib; padded as python-can
// pads it (its size's remainder by 4).
QByteArray Container(const QByteArray &data, int method);
// The file header, its start 2023-11-14 22:13:20.250 on the local clock
// (or zeros).
QByteArray FileHeader(bool dated = true);

QByteArray CanMessage(int channel, int flags, int dlc, quint32 id, const QByteArray &data);
QByteArray CanFdMessage(int channel, int flags, int dlc, quint32 id, int fdFlags, const QByteArray &data);
// valid: the data bytes announced; data: those present; extra: bytes after
// them that extDataOffset points to.
QByteArray CanFdMessage64(int channel, int dlc, int valid, quint32 id, quint32 flags, int direction,
                          const QByteArray &data, const QByteArray &extra = {});
QByteArray CanErrorExt(int channel, int dlc, quint32 id, const QByteArray &data);
QByteArray CanFdError64(int channel, int dlc, quint32 id, int extFlags, const QByteArray &data);

// "1700000000.250001000 can0 D 123 8 0001020304050607", then x before an
// extended id, and fd, brs, esi, tx where set; R remote, E error.
QString Text(const logs::LogFrame &frame);
QStringList Texts(const std::vector<logs::LogFrame> &frames);

// count frames of can0 and can1 in the order of their times, from
// 2023-11-14 22:13:20 UTC on, nanoseconds apart at random: classic,
// extended, remote, FD with and without BRS and ESI, Tx, error frames
// (classes as candump writes them).
std::vector<logs::LogFrame> CandumpFrames(int count, unsigned seed);

// Sets TZ for as long as it lives.
class Zone {
public:
    explicit Zone(const QByteArray &zone);
    ~Zone();
    Zone(const Zone &) = delete;
    Zone &operator=(const Zone &) = delete;

private:
    QByteArray old;
    bool had;
};

} // namespace blftest
