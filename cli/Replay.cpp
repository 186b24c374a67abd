// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replay.h"

#include "Candump.h"
#include "LogError.h"
#include "LogFormats.h"
#include "ProtocolFrames.h"
#include "Errors.h"

#include <algorithm>
#include <string_view>

namespace cli {
namespace {

// Seconds between two time stamps are held to this, so that a log of absurd
// stamps cannot overflow the nanoseconds.
constexpr std::int64_t MaxSecondsApart = 1000000000;

std::int64_t NanosBetween(const logs::LogTime &first, const logs::LogTime &time)
{
    const std::int64_t seconds = std::clamp(time.seconds - first.seconds, -MaxSecondsApart, MaxSecondsApart);
    return seconds * 1000000000 + std::int64_t(time.nanos) - std::int64_t(first.nanos);
}

int DestinationOf(const ChannelMap &map, std::string_view interface)
{
    const auto found = map.find(interface);
    return found == map.end() ? -1 : found->second;
}

} // namespace

Replay ReadReplay(const ReplayInput &input, const ChannelMap &map)
{
    // "-" is standard input, as canplayer reads it.
    const QString name = input.path == QLatin1String("-") ? QStringLiteral("standard input") : input.path;
    logs::LogInput log = logs::OpenLog(input.path.toStdString(), input.format, input.strict);
    Replay replay;
    logs::LogTime first;
    bool started = false;
    logs::LogFrame frame;
    while (log.reader->Next(frame)) {
        // Named by its line where the log has lines, else by its time.
        if (frame.fd)
            throw RunError(log.format == logs::LogFormat::Blf
                               ? QStringLiteral("%1: a CAN FD frame at %2.%3: %4")
                                     .arg(name)
                                     .arg(frame.time.seconds)
                                     .arg(frame.time.nanos / 1000, 6, 10, QLatin1Char('0'))
                                     .arg(QLatin1String(protocol::candump::FdToGateway))
                               : QStringLiteral("%1:%2: %3")
                                     .arg(name)
                                     .arg(log.source->LineNumber())
                                     .arg(QLatin1String(protocol::candump::FdToGateway)));
        if (frame.kind == logs::FrameKind::Error) {
            ++replay.errorFrames;
            continue;
        }
        const int destination = DestinationOf(map, frame.interface);
        if (destination < 0) {
            ++replay.skipped;
            const QString interface = QString::fromUtf8(frame.interface.data(), qsizetype(frame.interface.size()));
            if (!replay.skippedInterfaces.contains(interface))
                replay.skippedInterfaces << interface;
            continue;
        }
        if (!started) {
            first = frame.time;
            started = true;
        }
        replay.frames.push_back({protocol::ToRecord(logs::ClassicOf(frame)), destination, NanosBetween(first, frame.time)});
    }
    replay.skips = log.reader->Skips();
    replay.badLines = log.reader->SkipCount();
    replay.format = log.format;
    return replay;
}

void RequireFrames(const Replay &replay, const QString &path)
{
    const QString name = path == QLatin1String("-") ? QStringLiteral("standard input") : path;
    if (replay.frames.empty() && replay.skipped == 0 && replay.errorFrames == 0 && replay.badLines > 0)
        throw RunError(QStringLiteral("%1 holds no frame that could be read as a %2 log")
                           .arg(name, QLatin1String(logs::FormatName(replay.format))));
    if (replay.frames.empty() && replay.skipped == 0 && replay.errorFrames == 0)
        throw RunError(replay.format == logs::LogFormat::Candump
                           ? QStringLiteral("%1 holds no frame to play: a candump log has lines like "
                                            "(1702720000.123456) can0 123#0A0B0C").arg(name)
                           : QStringLiteral("%1 holds no frame to play as a %2 log")
                                 .arg(name, QLatin1String(logs::FormatName(replay.format))));
    if (replay.frames.empty() && replay.skipped == 0)
        throw RunError(QStringLiteral("%1 holds no frame to play, only %2 error frames").arg(name).arg(replay.errorFrames));
    if (replay.frames.empty())
        throw RunError(QStringLiteral("%1 holds no frame of can0 or can1 to play, only %2 of %3; "
                                      "--map can0=%4 plays them on can0")
                           .arg(name)
                           .arg(replay.skipped)
                           .arg(replay.skippedInterfaces.join(QStringLiteral(", ")), replay.skippedInterfaces[0]));
}

} // namespace cli
