// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "CommandLine.h"
#include "DeadlineWaiter.h"
#include "Errors.h"
#include "GatewayOptions.h"
#include "GatewaySocket.h"
#include "LogOptions.h"
#include "Messages.h"
#include "Replay.h"
#include "ThreadPriority.h"

#include <cmath>

namespace cli {
namespace {

using Clock = traffic::DeadlineWaiter::Clock;

// Where the log's interfaces go: the gateway channels (their UDP addresses)
// and which interface goes to which.
struct Destinations {
    std::vector<platform::SocketAddress> channels;
    std::vector<platform::GatewayAddress> gateways; // of each channel
    ChannelMap map;
};

// Without --map, can0 and can1 to the gateway of -a. A --map value is
// canplayer's CHANNEL=INTERFACE (can1=can0, 192.168.0.102/can1=g0.101c0) or,
// where the gateway channel gives its address, INTERFACE=ADDRESS/CHANNEL:
// the side with the '/' is the gateway channel, as no interface's name
// holds one.
Destinations ReadDestinations(const platform::CommandLine &line)
{
    const platform::ChannelNameRules rules = ChannelRules(line, GatewayUse::Traffic, false);
    Destinations read;
    const auto add = [&](const platform::GatewayChannel &channel) {
        read.channels.push_back(channel.gateway.Channel(channel.channel));
        read.gateways.push_back(channel.gateway);
        return int(read.channels.size() - 1);
    };
    const QStringList values = line.Values(QStringLiteral("map"));
    if (values.isEmpty()) {
        const GatewayAddress gateway = ReadGateway(line, GatewayUse::Traffic);
        for (const int channel : {0, 1})
            read.map.emplace(protocol::ChannelName(channel), add({gateway.device, channel}));
        return read;
    }
    for (const QString &pair : values) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString left = pair.left(equals);
        const QString right = pair.mid(equals + 1);
        const bool reversed = right.contains(QLatin1Char('/'));
        const QString channelName = reversed ? right : left;
        const QString logged = reversed ? left : right;
        if (equals < 0 || logged.isEmpty() || logged.contains(QLatin1Char('/')) || channelName.isEmpty()
            || (!channelName.contains(QLatin1Char('/')) && !protocol::ChannelOfName(channelName)))
            throw UsageError(QStringLiteral("--map takes CHANNEL=INTERFACE with CHANNEL can0 or can1 "
                                            "(can1=can0 sends the log's can0 frames on can1) or "
                                            "ADDRESS[:DEVICE_PORT]/CHANNEL, or INTERFACE=ADDRESS[:DEVICE_PORT]/CHANNEL, "
                                            "not '%1'")
                                 .arg(pair));
        const int destination = add(platform::ReadGatewayChannel(channelName, rules));
        if (!read.map.emplace(logged.toStdString(), destination).second)
            throw UsageError(QStringLiteral("--map names the log's %1 twice").arg(logged));
    }
    return read;
}

// Every frame at once, a run of frames of one channel to a call.
void PlayUnpaced(platform::UdpSocket &socket, const Destinations &to, const std::vector<ReplayFrame> &frames)
{
    std::size_t first = 0;
    while (first < frames.size()) {
        std::size_t end = first + 1;
        while (end < frames.size() && frames[end].destination == frames[first].destination)
            ++end;
        SendRecords(socket, to.channels[std::size_t(frames[first].destination)], frames[first].record.data(),
                    sizeof(ReplayFrame), end - first);
        first = end;
    }
}

// Each frame when its time from the first, divided by speed, has passed
// since the start: the deadlines come from the log, so waits do not drift.
void PlayPaced(platform::UdpSocket &socket, const Destinations &to, const std::vector<ReplayFrame> &frames,
               double speed)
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
        SendRecords(socket, to.channels[std::size_t(frame.destination)], frame.record.data(), 0, 1);
    }
}

} // namespace

int RunPlay(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli play"), QStringLiteral("[OPTIONS] FILE|-"),
        QStringLiteral("Replays a log (candump as dump -L and candump -l write it, ASC, BLF or\n"
                       "TRC, told by its content; -: standard input) with the time between its\n"
                       "frames. The whole file is read first: a CAN FD frame or a file with no\n"
                       "frame stops it, and nothing is sent; a line that cannot be read is\n"
                       "skipped and counted (--strict-log: stops it). Frames of interfaces\n"
                       "other than can0 and can1 (with --map: other than those mapped), and\n"
                       "error frames, are skipped and counted. --map sends a log of several gateways\n"
                       "(as dump writes it: g0.102c1 and so on) to the channels of any gateways:\n"
                       "--map g0.101c0=192.168.0.201/can0 --map g0.101c1=192.168.0.202/can1."));
    AddGatewayOptions(line, GatewayUse::Traffic, true);
    line.AddValue({QStringLiteral("s"), QStringLiteral("speed")}, QStringLiteral("FACTOR"),
                  QStringLiteral("play FACTOR times as fast (1); 0: as fast as possible"));
    line.AddValue({QStringLiteral("l"), QStringLiteral("loop")}, QStringLiteral("N"),
                  QStringLiteral("play the log N times (1)"));
    line.AddValue({QStringLiteral("map")}, QStringLiteral("CHANNEL=INTERFACE"),
                  QStringLiteral("send the log's INTERFACE frames on CHANNEL, as canplayer's "
                                 "assignments do (can1=can0); CHANNEL may name its gateway "
                                 "(ADDRESS[:DEVICE_PORT]/can1), and then come after the "
                                 "INTERFACE too (g0.102c1=192.168.0.201/can0); may be given again"));
    line.AddValue({QStringLiteral("from")}, QStringLiteral("FORMAT"),
                  QStringLiteral("read the log as FORMAT (candump, asc, blf or trc) whatever it looks like"));
    line.AddFlag({QStringLiteral("strict-log")},
                 QStringLiteral("refuse the log at its first line that cannot be read, sending nothing"));
    if (!line.ParseToRun(arguments))
        return 0;
    const Destinations destinations = ReadDestinations(line);
    const GatewayAddress sender = ReadGateway(line, destinations.gateways[0]);
    const double speed = line.Decimal(QStringLiteral("speed")).value_or(1);
    const long long loops = line.Number(QStringLiteral("loop"), 1, 1000000000).value_or(1);
    const QStringList positional = line.Positional();
    if (positional.size() != 1)
        throw UsageError(positional.isEmpty() ? QStringLiteral("the log file to play is needed")
                                              : QStringLiteral("one log file, not '%1' beside it").arg(positional[1]));

    const Replay replay = ReadReplay({positional[0], FormatOption(line, QStringLiteral("from")),
                                      line.IsSet(QStringLiteral("strict-log"))},
                                     destinations.map);
    PrintSkips(QStringLiteral("corvane-cli play"), replay.skips, replay.badLines);
    RequireFrames(replay, positional[0]);
    const std::shared_ptr<platform::UdpSocket> socket = OpenSendSocket(sender);
    if (speed > 0)
        platform::RaiseThreadPriority();
    for (long long loop = 0; loop < loops; ++loop) {
        if (speed > 0)
            PlayPaced(*socket, destinations, replay.frames, speed);
        else
            PlayUnpaced(*socket, destinations, replay.frames);
    }
    if (replay.skipped > 0)
        PrintDiagnostic(QStringLiteral("corvane-cli play"),
             QStringLiteral("frames skipped in each pass, of interfaces not played (%1): %2")
                 .arg(replay.skippedInterfaces.join(QStringLiteral(", ")))
                 .arg(replay.skipped));
    if (replay.errorFrames > 0)
        PrintDiagnostic(QStringLiteral("corvane-cli play"),
                        QStringLiteral("error frames skipped in each pass, which no host sends: %1").arg(replay.errorFrames));
    return 0;
}

} // namespace cli
