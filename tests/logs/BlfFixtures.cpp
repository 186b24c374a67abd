// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfFixtures.h"

#include "Channels.h"

#include <QtEndian>
#include <ctime>
#include <random>

namespace blftest {
namespace {

QByteArray Le(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    // Bytes past the eighth of a wider field are zero.
    for (int i = 0; i < bytes && i < 8; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray Padded(QByteArray data, int size)
{
    data.resize(size, '\0');
    return data;
}

} // namespace

QByteArray Object(quint32 type, const QByteArray &body, quint64 stamp, int version, quint32 flags)
{
    const int headerSize = version == 1 ? 32 : 40;
    QByteArray header = Le(flags, 4);
    if (version == 1)
        header += Le(0, 2) + Le(0, 2) + Le(stamp, 8);
    else
        header += Le(0, 1) + Le(0, 1) + Le(0, 2) + Le(stamp, 8) + Le(0, 8);
    return "LOBJ" + Le(quint64(headerSize), 2) + Le(quint64(version), 2) +
           Le(quint64(headerSize + body.size()), 4) + Le(type, 4) + header + body;
}

QByteArray Container(const QByteArray &data, int method)
{
    // qCompress: the length, big-endian, then a zlib stream.
    const QByteArray payload = method == 2 ? qCompress(data).mid(4) : data;
    const int size = 32 + int(payload.size());
    return "LOBJ" + Le(16, 2) + Le(1, 2) + Le(quint64(size), 4) + Le(10, 4) + Le(quint64(method), 2) + Le(0, 6) +
           Le(quint64(data.size()), 4) + Le(0, 4) + payload + QByteArray(size % 4, '\0');
}

QByteArray FileHeader(bool dated)
{
    QByteArray header = "LOGG" + Le(144, 4) + Le(0, 4) + QByteArray("\x02\x06\x08\x01", 4) + Le(0, 8) + Le(0, 8) +
                        Le(0, 4) + Le(0, 4);
    const int start[8] = {2023, 11, 2, 14, 22, 13, 20, 250};
    for (const int field : start)
        header += Le(dated ? quint64(field) : 0, 2);
    return Padded(header, 144);
}

QByteArray CanMessage(int channel, int flags, int dlc, quint32 id, const QByteArray &data)
{
    return Le(quint64(channel), 2) + Le(quint64(flags), 1) + Le(quint64(dlc), 1) + Le(id, 4) + Padded(data, 8);
}

QByteArray CanFdMessage(int channel, int flags, int dlc, quint32 id, int fdFlags, const QByteArray &data)
{
    return Le(quint64(channel), 2) + Le(quint64(flags), 1) + Le(quint64(dlc), 1) + Le(id, 4) + Le(0, 4) +
           Le(0, 1) + Le(quint64(fdFlags), 1) + Le(quint64(data.size()), 1) + Le(0, 5) + Padded(data, 64);
}

QByteArray CanFdMessage64(int channel, int dlc, int valid, quint32 id, quint32 flags, int direction,
                          const QByteArray &data, const QByteArray &extra)
{
    const int extraAt = extra.isEmpty() ? 0 : 32 + 40 + int(data.size());
    return Le(quint64(channel), 1) + Le(quint64(dlc), 1) + Le(quint64(valid), 1) + Le(0, 1) + Le(id, 4) + Le(0, 4) +
           Le(flags, 4) + Le(0, 16) + Le(0, 2) + Le(quint64(direction), 1) + Le(quint64(extraAt), 1) + Le(0, 4) +
           data + extra;
}

QByteArray CanErrorExt(int channel, int dlc, quint32 id, const QByteArray &data)
{
    return Le(quint64(channel), 2) + Le(0, 2) + Le(0, 4) + Le(0, 1) + Le(0, 1) + Le(quint64(dlc), 1) + Le(0, 1) +
           Le(0, 4) + Le(id, 4) + Le(0, 2) + Le(0, 2) + Padded(data, 8);
}

QByteArray CanFdError64(int channel, int dlc, quint32 id, int extFlags, const QByteArray &data)
{
    return Le(quint64(channel), 1) + Le(quint64(dlc), 1) + Le(quint64(data.size()), 1) + Le(0, 1) + Le(0, 2) +
           Le(0, 2) + Le(quint64(extFlags), 2) + Le(0, 1) + Le(0, 1) + Le(id, 4) + Le(0, 24) + Le(0, 4) + data;
}

QString Text(const logs::LogFrame &frame)
{
    const char kind = frame.kind == logs::FrameKind::Data ? 'D' : frame.kind == logs::FrameKind::Remote ? 'R' : 'E';
    QString text = QString::asprintf("%lld.%09u ", static_cast<long long>(frame.time.seconds), frame.time.nanos) +
                   QString::fromLatin1(frame.interface.data(), qsizetype(frame.interface.size())) +
                   QStringLiteral(" %1 %2%3 %4 ")
                       .arg(QChar(kind))
                       .arg(frame.extended ? QStringLiteral("x") : QString())
                       .arg(frame.id, 0, 16)
                       .arg(frame.dlc) +
                   QByteArray(reinterpret_cast<const char *>(frame.data.data()), frame.length).toHex();
    for (const auto &[set, name] : {std::pair{frame.fd, " fd"}, {frame.bitRateSwitch, " brs"},
                                    {frame.errorState, " esi"}, {frame.transmitted, " tx"}})
        if (set)
            text += QLatin1String(name);
    return text;
}

QStringList Texts(const std::vector<logs::LogFrame> &frames)
{
    QStringList texts;
    for (const logs::LogFrame &frame : frames)
        texts << Text(frame);
    return texts;
}

std::vector<logs::LogFrame> CandumpFrames(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<logs::LogFrame> frames(static_cast<std::size_t>(count));
    logs::LogTime time{1700000000, 0};
    for (logs::LogFrame &frame : frames) {
        time.nanos += std::uint32_t(random() % 3000000);
        if (time.nanos >= 1000000000u) {
            time.nanos -= 1000000000u;
            ++time.seconds;
        }
        frame.time = time;
        frame.interface = logs::ChannelInterface(int(random() % 2));
        const unsigned kind = random() % 10;
        frame.extended = kind == 1 || kind == 4;
        frame.id = frame.extended ? std::uint32_t(random() & 0x1FFFFFFF) : std::uint32_t(random() & 0x7FF);
        frame.transmitted = kind == 2;
        if (kind == 3) {
            frame.kind = logs::FrameKind::Remote;
            frame.dlc = std::uint8_t(random() % 9);
        } else if (kind == 4 || kind == 5) {
            frame.fd = true;
            frame.bitRateSwitch = random() % 2 == 0;
            frame.errorState = random() % 4 == 0;
            frame.dlc = std::uint8_t(random() % 16);
            frame.length = std::uint8_t(logs::FdLength(frame.dlc));
        } else if (kind == 6) {
            // An error frame as candump logs it: class bits and eight bytes.
            frame.kind = logs::FrameKind::Error;
            frame.id = 0x004 | 0x080;
            frame.dlc = frame.length = 8;
        } else {
            frame.dlc = std::uint8_t(random() % 9);
            frame.length = frame.dlc;
        }
        for (int i = 0; i < frame.length; ++i)
            frame.data[std::size_t(i)] = std::uint8_t(random());
    }
    return frames;
}

Zone::Zone(const QByteArray &zone) : old(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

Zone::~Zone()
{
    if (had)
        qputenv("TZ", old);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace blftest
