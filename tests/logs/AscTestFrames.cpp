// SPDX-License-Identifier: GPL-3.0-or-later
#include "AscTestFrames.h"

#include <QStringList>
#include <ctime>

namespace {

QString Hex(const logs::LogFrame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data.data()), frame.length).toHex().toUpper();
}

QString Id(const logs::LogFrame &frame)
{
    return QString::number(frame.id, 16).toUpper().rightJustified(frame.extended ? 8 : 3, '0');
}

} // namespace

QString CandumpLine(const logs::LogFrame &frame)
{
    QString text = QString("(%1.%2) %3 ")
                       .arg(frame.time.seconds)
                       .arg(frame.time.nanos / 1000, 6, 10, QChar('0'))
                       .arg(QString::fromLatin1(frame.interface.data(), qsizetype(frame.interface.size())));
    if (frame.kind == logs::FrameKind::Error)
        return text + QString::number(0x20000000u | frame.id, 16).toUpper().rightJustified(8, '0') + '#' + Hex(frame);
    text += Id(frame);
    if (frame.kind == logs::FrameKind::Remote)
        text += "#R" + (frame.dlc > 0 ? QString::number(frame.dlc, 16).toUpper() : QString());
    else if (frame.fd)
        text += "##" + QString::number(int(frame.bitRateSwitch) | int(frame.errorState) << 1) + Hex(frame);
    else
        text += '#' + Hex(frame) + (frame.dlc > 8 ? '_' + QString::number(frame.dlc, 16).toUpper() : QString());
    return text + (frame.transmitted ? " T" : " R");
}

std::vector<logs::LogFrame> FramesOf(const QStringList &lines, std::vector<QByteArray> &names)
{
    std::vector<logs::LogFrame> frames;
    names.reserve(std::size_t(lines.size()));
    for (const QString &line : lines) {
        const QStringList words = line.split(' ');
        logs::LogFrame frame;
        const QStringList time = words[0].mid(1, words[0].size() - 2).split('.');
        frame.time = {time[0].toLongLong(), time[1].toUInt() * 1000};
        names.push_back(words[1].toLatin1());
        frame.interface = std::string_view(names.back().constData(), std::size_t(names.back().size()));
        frame.transmitted = words.size() > 3 && words[3] == "T";
        const QString &body = words[2];
        const qsizetype hash = body.indexOf('#');
        const QString id = body.left(hash);
        frame.id = id.toUInt(nullptr, 16);
        frame.extended = id.size() == 8;
        QString data = body.mid(hash + 1);
        if (frame.id & 0x20000000u) {
            frame.kind = logs::FrameKind::Error;
            frame.id &= ~0x20000000u;
            frame.extended = false;
        } else if (data.startsWith('R')) {
            frame.kind = logs::FrameKind::Remote;
            frame.dlc = std::uint8_t(data.mid(1).toUInt(nullptr, 16));
            data.clear();
        } else if (data.startsWith('#')) {
            frame.fd = true;
            const int flags = data.mid(1, 1).toInt();
            frame.bitRateSwitch = flags & 1;
            frame.errorState = flags & 2;
            data = data.mid(2);
        }
        const qsizetype underscore = data.indexOf('_');
        const QByteArray bytes = QByteArray::fromHex(data.left(underscore).toLatin1());
        frame.length = std::uint8_t(bytes.size());
        std::copy(bytes.begin(), bytes.end(), frame.data.begin());
        if (frame.kind != logs::FrameKind::Remote)
            frame.dlc = underscore >= 0 ? std::uint8_t(data.mid(underscore + 1).toUInt(nullptr, 16))
                        : frame.fd    ? logs::FdCode(frame.length)
                                      : frame.length;
        frames.push_back(frame);
    }
    return frames;
}

ZoneGuard::ZoneGuard(const QByteArray &zone) : old(qgetenv("TZ")), hadOne(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ZoneGuard::~ZoneGuard()
{
    if (hadOne)
        qputenv("TZ", old);
    else
        qunsetenv("TZ");
    tzset();
}
