// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "Candump.h"
#include "CommandLine.h"
#include "DbcFiles.h"
#include "DeadlineWaiter.h"
#include "Errors.h"
#include "FrameEncoder.h"
#include "GatewayOptions.h"
#include "GatewaySocket.h"
#include "PaceSchedule.h"
#include "ThreadPriority.h"

#include <map>
#include <vector>

namespace cli {
namespace {

protocol::TCanFrame ParseFrameArgument(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    try {
        return protocol::ToRecord(protocol::candump::ParseFrame({latin.constData(), std::size_t(latin.size())}));
    } catch (const protocol::candump::ParseError &error) {
        const QString where = error.Position < std::size_t(text.size())
            ? QStringLiteral("character %1, '%2'").arg(error.Position + 1).arg(text[qsizetype(error.Position)])
            : QStringLiteral("character %1, the end").arg(error.Position + 1);
        throw UsageError(QStringLiteral("'%1' is no frame: %2 (%3)").arg(text, error.Message, where));
    }
}

// The frames count times, as fast as the system takes them, many to a call.
// The frame of message with the SIGNAL=VALUE arguments, refused before
// anything is sent where a signal cannot take its value.
protocol::TCanFrame EncodeArguments(const dbc::Message &message, const QStringList &assignments)
{
    std::map<std::string, std::string> values;
    for (const QString &assignment : assignments) {
        const qsizetype equals = assignment.indexOf('=');
        if (equals <= 0)
            throw UsageError(QStringLiteral("'%1' is no SIGNAL=VALUE").arg(assignment));
        if (!values.emplace(assignment.left(equals).toStdString(), assignment.mid(equals + 1).toStdString()).second)
            throw UsageError(QStringLiteral("signal %1 is given twice").arg(assignment.left(equals)));
    }
    dbc::EncodedFrame encoded;
    try {
        dbc::RequireClassicFrame(message);
        encoded = dbc::Encode(message, values);
    } catch (const dbc::EncodeError &refusal) {
        throw UsageError(QString::fromStdString(refusal.what()));
    }
    protocol::BusFrame frame;
    frame.extended = message.Extended();
    frame.id = message.id;
    frame.dlc = std::uint8_t(encoded.length);
    std::copy_n(encoded.data.begin(), encoded.length, frame.data.begin());
    return protocol::ToRecord(frame);
}

void SendUnpaced(platform::UdpSocket &socket, const platform::SocketAddress &to,
                 const std::vector<protocol::TCanFrame> &frames, long long count)
{
    // Whole rounds of the frames, at least a batch of them, so that every
    // call starts at the first frame.
    std::vector<protocol::TCanFrame> rounds;
    while (rounds.size() < platform::UdpSocket::SendBatch)
        rounds.insert(rounds.end(), frames.begin(), frames.end());
    unsigned long long left = static_cast<unsigned long long>(count) * frames.size();
    while (left > 0) {
        const std::size_t now = std::size_t(std::min<unsigned long long>(left, rounds.size()));
        SendRecords(socket, to, rounds.front().data(), protocol::FrameSize, now);
        left -= now;
    }
}

// One frame after the other, interval apart from the first on, without drift.
void SendPaced(platform::UdpSocket &socket, const platform::SocketAddress &to,
               const std::vector<protocol::TCanFrame> &frames, long long count,
               std::chrono::milliseconds interval)
{
    platform::RaiseThreadPriority();
    traffic::DeadlineWaiter waiter;
    const auto awake = traffic::AwakeStretch(interval);
    traffic::PaceSchedule schedule(traffic::PaceSchedule::Clock::now() - interval, interval);
    for (long long round = 0; round < count; ++round) {
        for (const protocol::TCanFrame &frame : frames) {
            waiter.WaitUntil(schedule.Deadline(), awake);
            schedule.Advance(traffic::PaceSchedule::Clock::now());
            SendRecords(socket, to, frame.data(), 0, 1);
        }
    }
}

} // namespace

int RunSend(const QStringList &arguments)
{
    platform::CommandLine line(QStringLiteral("corvane-cli send"), QStringLiteral("[OPTIONS] CHANNEL FRAME [FRAME...]"),
                     QStringLiteral(
                         "Sends frames on a channel, can0 or can1 of the gateway of -a, or\n"
                         "ADDRESS[:DEVICE_PORT]/can0 (/can1), written as cansend writes them:\n"
                         "  123#DEADBEEF   standard identifier (3 hex digits), up to 8 data bytes\n"
                         "  12345678#00    extended identifier (8 hex digits)\n"
                         "  123#           no data\n"
                         "  123#R, 123#R3  remote frame, with its length\n"
                         "  123#11.22.33   '.' between data bytes\n"
                         "  123#1122334455667788_9, 123#R8_9\n"
                         "                 a length code from 9 to F after 8 bytes\n"
                         "Every frame is read before the first is sent."));
    AddGatewayOptions(line, GatewayUse::Traffic, true);
    line.AddValue({QStringLiteral("n"), QStringLiteral("count")}, QStringLiteral("COUNT"),
                  QStringLiteral("send the frames COUNT times (1)"));
    line.AddValue({QStringLiteral("i"), QStringLiteral("interval")}, QStringLiteral("MS"),
                  QStringLiteral("MS ms from one frame to the next, without drift (0: as fast as possible)"));
    line.AddValue({QStringLiteral("dbc")}, QStringLiteral("FILE"),
                  QStringLiteral("send a message of the DBC file FILE instead, its signals given as "
                                 "SIGNAL=VALUE (a number or a value-table name): CHANNEL MESSAGE "
                                 "[SIGNAL=VALUE...]; signals not given take their start value or 0; "
                                 "with -n and no -i, the message's cycle time is the interval"));
    AddStrictDbcFlag(line);
    if (!line.ParseToRun(arguments))
        return 0;
    const platform::ChannelNameRules rules = ChannelRules(line, GatewayUse::Traffic, false);
    const long long count = line.Number(QStringLiteral("count"), 1, 1000000000000LL).value_or(1);
    long long interval = line.Number(QStringLiteral("interval"), 0, 3600000).value_or(0);
    const QStringList positional = line.Positional();
    const bool byDbc = line.IsSet(QStringLiteral("dbc"));
    if (positional.size() < 2)
        throw UsageError(byDbc ? QStringLiteral("a channel (can0 or can1) and a message are needed")
                               : QStringLiteral("a channel (can0 or can1) and at least one frame are needed"));
    const platform::GatewayChannel named = platform::ReadGatewayChannel(positional[0], rules);
    const GatewayAddress gateway = ReadGateway(line, named.gateway);
    const int channel = named.channel;
    std::vector<protocol::TCanFrame> frames;
    if (byDbc) {
        const DbcFiles files = DbcFiles::Load({line.Value(QStringLiteral("dbc"))}, line.Program(), DbcPolicy(line));
        const dbc::Message &message = files.Message(protocol::ChannelName(channel), positional[1].toStdString());
        frames.push_back(EncodeArguments(message, positional.mid(2)));
        if (line.IsSet(QStringLiteral("count")) && !line.IsSet(QStringLiteral("interval")))
            interval = message.cycleTime.value_or(0);
    } else {
        for (const QString &text : positional.mid(1))
            frames.push_back(ParseFrameArgument(text));
    }

    const std::shared_ptr<platform::UdpSocket> socket = OpenSendSocket(gateway);
    if (interval == 0)
        SendUnpaced(*socket, gateway.Channel(channel), frames, count);
    else
        SendPaced(*socket, gateway.Channel(channel), frames, count, std::chrono::milliseconds(interval));
    return 0;
}

} // namespace cli
