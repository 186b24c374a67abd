// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replay.h"

#include "CandumpLog.h"
#include "Errors.h"

#include <QFile>
#include <algorithm>
#include <string_view>

namespace cli {
namespace {

// Seconds between two time stamps are held to this, so that a log of absurd
// stamps cannot overflow the nanoseconds.
constexpr std::int64_t MaxSecondsApart = 1000000000;

std::int64_t NanosBetween(const protocol::candump::LogLine &first, const protocol::candump::LogLine &line)
{
    const std::int64_t seconds = line.seconds >= first.seconds
        ? std::int64_t(std::min<std::uint64_t>(line.seconds - first.seconds, MaxSecondsApart))
        : -std::int64_t(std::min<std::uint64_t>(first.seconds - line.seconds, MaxSecondsApart));
    return seconds * 1000000000 + std::int64_t(line.nanos) - std::int64_t(first.nanos);
}

int DestinationOf(const ChannelMap &map, std::string_view interface)
{
    const auto found = map.find(interface);
    return found == map.end() ? -1 : found->second;
}

} // namespace

Replay ReadReplay(const QString &path, const ChannelMap &map)
{
    // "-" is standard input, as canplayer reads it.
    const bool input = path == QLatin1String("-");
    const QString name = input ? QStringLiteral("standard input") : path;
    QFile file(path);
    const bool opened = input ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened)
        throw RunError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RunError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));

    Replay replay;
    protocol::candump::LogLine first;
    bool started = false;
    const std::string_view all(text.constData(), std::size_t(text.size()));
    std::size_t lineStart = 0;
    for (long long number = 1; lineStart < all.size(); ++number) {
        const std::size_t end = std::min(all.find('\n', lineStart), all.size());
        const std::string_view line = all.substr(lineStart, end - lineStart);
        lineStart = end + 1;
        if (line.empty() || line[0] != '(')
            continue;
        protocol::candump::LogLine read;
        try {
            read = protocol::candump::ParseLine(line);
        } catch (const protocol::candump::ParseError &error) {
            throw RunError(protocol::candump::LineRefusal(name, number, error));
        }
        if (read.fd)
            throw RunError(protocol::candump::FdLineRefusal(name, number, line, protocol::candump::FdToGateway));
        if (read.error) {
            ++replay.errorFrames;
            continue;
        }
        const int destination = DestinationOf(map, read.interface);
        if (destination < 0) {
            ++replay.skipped;
            const QString name = QString::fromUtf8(read.interface.data(), qsizetype(read.interface.size()));
            if (!replay.skippedInterfaces.contains(name))
                replay.skippedInterfaces << name;
            continue;
        }
        if (!started) {
            first = read;
            started = true;
        }
        replay.frames.push_back({protocol::ToRecord(read.frame), destination, NanosBetween(first, read)});
    }
    // A file of another format (an ASC log, binary data) or an empty one
    // holds no line that starts with '(': all of it would pass for comments.
    if (replay.frames.empty() && replay.skipped == 0 && replay.errorFrames == 0)
        throw RunError(QStringLiteral("%1 holds no frame to play: a candump log has lines like "
                                      "(1702720000.123456) can0 123#0A0B0C")
                           .arg(name));
    if (replay.frames.empty() && replay.skipped == 0)
        throw RunError(QStringLiteral("%1 holds no frame to play, only %2 error frames").arg(name).arg(replay.errorFrames));
    if (replay.frames.empty())
        throw RunError(QStringLiteral("%1 holds no frame of can0 or can1 to play, only %2 of %3; "
                                      "--map can0=%4 plays them on can0")
                           .arg(name)
                           .arg(replay.skipped)
                           .arg(replay.skippedInterfaces.join(QStringLiteral(", ")), replay.skippedInterfaces[0]));
    return replay;
}

} // namespace cli
