// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "CommandLine.h"
#include "DeadlineWaiter.h"
#include "Errors.h"
#include "GatewayOptions.h"
#include "GatewaySocket.h"
#include "Messages.h"
#include "Replay.h"
#include "ThreadPriority.h"

#include <cmath>

namespace cli {
namespace {

using Clock = traffic::DeadlineWaiter::Clock;

ChannelMap ParseMap(const platform::CommandLine &line)
{
    ChannelMap map;
    for (const QString &pair : line.Values(QStringLiteral("map"))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const std::optional<int> channel = platform::ChannelOfName(QStringView(pair).left(equals));
        const std::string logged = pair.mid(equals + 1).toStdString();
        if (equals < 0 || !channel || *channel == platform::AnyChannel || logged.empty())
            throw UsageError(QStringLiteral("--map takes CHANNEL=INTERFACE with CHANNEL can0 or can1 "
                                            "(can1=can0 sends the log's can0 frames on can1), not '%1'")
                                 .arg(pair));
        if (!map.emplace(logged, *channel).second)
            throw UsageError(QStringLiteral("--map names the log's %1 twice").arg(pair.mid(equals + 1)));
    }
    return map;
}

// Every frame at once, a run of frames of one channel to a call.
void PlayUnpaced(platform::UdpSocket &socket, const GatewayAddress &gateway,
                 const std::vector<ReplayFrame> &frames)
{
    std::size_t first = 0;
    while (first < frames.size()) {
        std::size_t end = first + 1;
        while (end < frames.size() && frames[end].channel == frames[first].channel)
            ++end;
        SendRecords(socket, gateway.Channel(frames[first].channel), frames[first].record.data(),
                    sizeof(ReplayFrame), end - first);
        first = end;
    }
}

// Each frame when its time from the first, divided by speed, has passed
// since the start: the deadlines come from the log, so waits do not drift.
void PlayPaced(platform::UdpSocket &socket, const GatewayAddress &gateway,
               const std::vector<ReplayFrame> &frames, double speed)
{
    traffic::DeadlineWaiter waiter;
    const Clock::time_point start = Clock::now();
    Clock::time_point previous = start;
    for (const ReplayFrame &frame : frames) {
        // A log whose time goes back sends such a frame at once.
        const Clock::time_point due = std::max(
            previous, start + std::chrono::nanoseconds(std::llround(double(frame.atNs) / speed)));
        waiter.WaitUntil(due, traffic::AwakeStretch(due - previous));
        previous = due;
        SendRecords(socket, gateway.Channel(frame.channel), frame.record.data(), 0, 1);
    }
}

} // namespace

int RunPlay(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli play"), QStringLiteral("[OPTIONS] FILE|-"),
        QStringLiteral("Replays a candump log (as dump -L and candump -l write it; -: standard\n"
                       "input) with the time between its frames. The whole file is read first:\n"
                       "a malformed line, a CAN FD frame or a file with no frame stops it, and\n"
                       "nothing is sent. Lines that do not start with '(' are comments. Frames\n"
                       "of interfaces other than can0 and can1 (with --map: other than those\n"
                       "mapped) are skipped and counted."));
    AddGatewayOptions(line, GatewayUse::Traffic, false);
    line.AddValue({QStringLiteral("s"), QStringLiteral("speed")}, QStringLiteral("FACTOR"),
                  QStringLiteral("play FACTOR times as fast (1); 0: as fast as possible"));
    line.AddValue({QStringLiteral("l"), QStringLiteral("loop")}, QStringLiteral("N"),
                  QStringLiteral("play the log N times (1)"));
    line.AddValue({QStringLiteral("map")}, QStringLiteral("CHANNEL=INTERFACE"),
                  QStringLiteral("send the log's INTERFACE frames on CHANNEL, as "
                                 "canplayer's assignments do (can1=can0); may be given again"));
    if (!line.ParseToRun(arguments))
        return 0;
    const GatewayAddress gateway = ReadGateway(line, GatewayUse::Traffic);
    const double speed = line.Decimal(QStringLiteral("speed")).value_or(1);
    const long long loops = line.Number(QStringLiteral("loop"), 1, 1000000000).value_or(1);
    const ChannelMap map = ParseMap(line);
    const QStringList positional = line.Positional();
    if (positional.size() != 1)
        throw UsageError(positional.isEmpty() ? QStringLiteral("the log file to play is needed")
                                              : QStringLiteral("one log file, not '%1' beside it").arg(positional[1]));

    const Replay replay = ReadReplay(positional[0], map);
    const std::shared_ptr<platform::UdpSocket> socket = OpenSendSocket(gateway);
    if (speed > 0)
        platform::RaiseThreadPriority();
    for (long long loop = 0; loop < loops; ++loop) {
        if (speed > 0)
            PlayPaced(*socket, gateway, replay.frames, speed);
        else
            PlayUnpaced(*socket, gateway, replay.frames);
    }
    if (replay.skipped > 0)
        PrintDiagnostic(QStringLiteral("corvane-cli play"),
             QStringLiteral("frames skipped in each pass, of interfaces not played (%1): %2")
                 .arg(replay.skippedInterfaces.join(QStringLiteral(", ")))
                 .arg(replay.skipped));
    return 0;
}

} // namespace cli
