// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "CommandLine.h"
#include "ConfigCommand.h"
#include "DbcFiles.h"
#include "Errors.h"
#include "Explanation.h"
#include "IdText.h"
#include "GatewayOptions.h"
#include "Make.h"
#include "Output.h"
#include "ParseIds.h"

#include <QJsonDocument>

// filter explain and filter make: what a channel's acceptance filter lets
// through, and the code and mask that let a set of identifiers through.
// Both decide with the filter the gateway applies; everything the command
// line says is checked before the gateway is asked anything.

namespace cli {
namespace {

const QString Description = QStringLiteral(
    "What an acceptance filter lets through, and the filter for a set of\n"
    "identifiers.\n"
    "\n"
    "  explain --code HEX --mask HEX --mode single|dual\n"
    "                     what that setting passes, filter by filter\n"
    "  explain -a IPV4 can0|can1, or explain ADDRESS/can0 (/can1)\n"
    "                     the same for the setting the gateway holds for a channel\n"
    "  make [--ext] ID|LOW-HIGH...\n"
    "                     the code and mask for single and for dual mode that pass\n"
    "                     these identifiers, and how many others each lets through\n"
    "  make ID|LOW-HIGH... --apply -a IPV4 can0|can1 --mode single|dual\n"
    "                     also writes the one of that mode to the channel; nothing\n"
    "                     else of the gateway's settings changes\n"
    "  make --dbc FILE MESSAGE...\n"
    "                     the same for the identifiers of messages of a DBC file; a\n"
    "                     J1939 message's of every priority, from every source\n"
    "                     address (and, below PDU format 240, to every destination)\n"
    "\n"
    "Identifiers are hexadecimal, as candump writes them: 123, 0x123, 100-17F.");

bool Dual(const platform::CommandLine &line)
{
    const QString mode = line.Value(QStringLiteral("mode"));
    if (mode == QLatin1String("single"))
        return false;
    if (mode == QLatin1String("dual"))
        return true;
    throw UsageError(QStringLiteral("--mode takes single or dual, not '%1'").arg(mode));
}

std::uint32_t Register(const platform::CommandLine &line, const QString &name)
{
    const QString text = line.Value(name);
    const std::optional<std::uint32_t> value = filter::ParseHex(text, 0xFFFFFFFF);
    if (!value)
        throw UsageError(QStringLiteral("--%1 takes 32 bits in hexadecimal, as 000FFFFF, not '%2'").arg(name, text));
    return *value;
}

// A word that names a channel: can0 or can1 of the gateway of -a, or a
// gateway's channel, ADDRESS/can0.
bool NamesChannel(const QString &word)
{
    const std::optional<int> channel = protocol::ChannelOfName(word);
    return (channel && *channel != protocol::AnyChannel) || word.contains(QLatin1Char('/'));
}

// The one channel among the words, which must be there, and its gateway.
platform::GatewayChannel Channel(const platform::CommandLine &line, const QStringList &words)
{
    if (words.isEmpty())
        throw UsageError(QStringLiteral("a channel is needed: can0 or can1"));
    if (words.size() != 1 || !NamesChannel(words[0]))
        throw UsageError(QStringLiteral("one channel is needed, can0 or can1, not '%1'").arg(words.join(QLatin1Char(' '))));
    return platform::ReadGatewayChannel(words[0], ChannelRules(line, GatewayUse::Settings, false));
}

void Refuse(const platform::CommandLine &line, const QStringList &names, const QString &reason)
{
    for (const QString &name : names)
        if (line.IsSet(name))
            throw UsageError(QStringLiteral("%1 %2").arg(line.Display(name), reason));
}

protocol::AcceptanceFilter GatewaySetting(const traffic::ConfigClientOptions &options, int channel)
{
    traffic::ConfigClient client(options);
    return protocol::AcceptanceFilter::Of(client.Read().Config.Can(channel));
}

void Explain(const platform::CommandLine &line, const QStringList &words)
{
    protocol::AcceptanceFilter setting;
    const bool address = line.IsSet(QStringLiteral("address"));
    if (address || (words.size() == 1 && words[0].contains(QLatin1Char('/')))) {
        Refuse(line, {QStringLiteral("code"), QStringLiteral("mask"), QStringLiteral("mode")},
               address ? QStringLiteral("does not go with -a: the setting is read from the gateway")
                       : QStringLiteral("does not go with a gateway's channel: the setting is read from the gateway"));
        const platform::GatewayChannel channel = Channel(line, words);
        setting = GatewaySetting(ConfigOptions(line, ReadGateway(line, channel.gateway)), channel.channel);
    } else {
        if (!words.isEmpty())
            throw UsageError(QStringLiteral("explain takes a channel only with -a, not '%1'").arg(words.join(QLatin1Char(' '))));
        for (const QString &name : {QStringLiteral("code"), QStringLiteral("mask"), QStringLiteral("mode")})
            if (!line.IsSet(name))
                throw UsageError(QStringLiteral("explain needs --code, --mask and --mode, or -a and a channel"));
        setting = {Register(line, QStringLiteral("code")), Register(line, QStringLiteral("mask")), Dual(line)};
    }
    const filter::Explanation explanation = filter::Explain(setting);
    if (line.IsSet(QStringLiteral("json")))
        PrintResult(QString::fromUtf8(QJsonDocument(filter::ExplanationJson(explanation)).toJson()));
    else
        PrintResult(filter::ExplanationText(explanation));
}

// The identifiers a message's frames carry: its own, or for a J1939
// message its parameter group's of every priority and from every source
// address, and below PDU format 240 to every destination too, as decoding
// takes them.
filter::IdPattern MessageIds(const dbc::Message &message)
{
    const int bits = message.Extended() ? filter::ExtendedIdBits : filter::StandardIdBits;
    if (message.format != dbc::FrameFormat::J1939)
        return filter::IdPattern::Of(message.id, 0, bits);
    constexpr std::uint32_t Priority = 0x1C000000;
    const bool toDestination = ((message.id >> 16) & 0xFF) < 240;
    return filter::IdPattern::Of(message.id, Priority | (toDestination ? 0xFFFF : 0xFF), bits);
}

// "Engine 123, EEC1 x[xx00]F004xx": the messages' identifiers, before the
// filters that pass them.
QString MessagesText(const QStringList &names, const std::vector<filter::IdPattern> &messages,
                     filter::NotationText &notation)
{
    QStringList parts;
    for (std::size_t i = 0; i < messages.size(); ++i)
        parts << names[qsizetype(i)] + QLatin1Char(' ') +
                     (messages[i].free ? notation.Pattern(messages[i]) : messages[i].Text());
    return QStringLiteral("Messages: %1\n").arg(parts.join(QStringLiteral(", ")));
}

void Make(const platform::CommandLine &line, const QStringList &words)
{
    const bool byDbc = line.IsSet(QStringLiteral("dbc"));
    bool extended = line.IsSet(QStringLiteral("ext"));
    const bool apply = line.IsSet(QStringLiteral("apply"));
    Refuse(line, {QStringLiteral("code"), QStringLiteral("mask"), QStringLiteral("json")},
           QStringLiteral("goes with explain"));
    if (byDbc)
        Refuse(line, {QStringLiteral("ext")}, QStringLiteral("does not go with --dbc: the messages say"));
    const std::unique_ptr<dbc::Database> database =
        byDbc ? LoadDbcFile(line.Value(QStringLiteral("dbc")), line.Program(), DbcPolicy(line)) : nullptr;
    std::vector<filter::IdRange> ranges;
    QStringList channels;
    QStringList messageNames;
    std::vector<filter::IdPattern> messages;
    for (const QString &word : words) {
        if (NamesChannel(word)) {
            channels << word;
            continue;
        }
        if (database) {
            const dbc::Message *message = database->Find(word.toStdString());
            if (!message || message->independent)
                throw UsageError(QStringLiteral("%1 has no message %2").arg(line.Value(QStringLiteral("dbc")), word));
            if (!ranges.empty() && message->Extended() != extended)
                throw UsageError(QStringLiteral("%1 and %2 are of standard and extended frames: one filter passes one kind")
                                     .arg(messageNames.front(), word));
            extended = message->Extended();
            messages.push_back(MessageIds(*message));
            const std::vector<filter::IdRange> own = messages.back().Ranges(messages.back().RangeCount());
            ranges.insert(ranges.end(), own.begin(), own.end());
            messageNames << word;
            continue;
        }
        const std::optional<filter::IdRange> range = filter::ParseIdRange(word, extended);
        if (!range)
            throw UsageError(QStringLiteral("'%1' is not %2 (hexadecimal, up to %3, or LOW-HIGH with LOW not above HIGH)")
                                 .arg(word, extended ? QLatin1String("an extended identifier or range")
                                                     : QLatin1String("a standard identifier or range (--ext for extended ones)"),
                                      extended ? QLatin1String("1FFFFFFF") : QLatin1String("7FF")));
        ranges.push_back(*range);
    }
    if (ranges.empty())
        throw UsageError(byDbc ? QStringLiteral("make --dbc needs the names of messages")
                               : QStringLiteral("make needs identifiers or ranges"));

    std::optional<traffic::ConfigClientOptions> options;
    int channel = 0;
    bool dual = false;
    if (apply) {
        const platform::GatewayChannel named = Channel(line, channels);
        if (!line.IsSet(QStringLiteral("mode")))
            throw UsageError(QStringLiteral("--apply needs --mode single or dual: the setting to write"));
        dual = Dual(line);
        channel = named.channel;
        options = ConfigOptions(line, ReadGateway(line, named.gateway));
    } else {
        Refuse(line, {QStringLiteral("mode"), QStringLiteral("address")}, QStringLiteral("goes with --apply"));
        if (!channels.isEmpty())
            throw UsageError(QStringLiteral("a channel goes with --apply, not '%1'").arg(channels.join(QLatin1Char(' '))));
    }

    const filter::MadeFilters made = filter::Make(ranges, extended);
    filter::NotationText notation;
    const QString messagesText = byDbc ? MessagesText(messageNames, messages, notation) : QString();
    PrintResult(messagesText + filter::MadeText(made, notation));
    if (!options)
        return;
    traffic::ConfigClient client(*options);
    ConfigEdit edit;
    edit.SetAcceptanceFilter(channel, dual ? made.dual.filter : made.single.filter);
    ChangeSettings(client, edit, QStringLiteral("filter make"));
}

} // namespace

int RunFilter(const QStringList &arguments)
{
    platform::CommandLine line(QStringLiteral("corvane-cli filter"),
                               QStringLiteral("explain|make [OPTIONS] [ID|LOW-HIGH...] [CHANNEL]"), Description);
    line.AddValue({QStringLiteral("code")}, QStringLiteral("HEX"), QStringLiteral("explain: the acceptance code, ACR0 first"));
    line.AddValue({QStringLiteral("mask")}, QStringLiteral("HEX"),
                  QStringLiteral("explain: the acceptance mask, AMR0 first; a 1 bit is not compared"));
    line.AddValue({QStringLiteral("mode")}, QStringLiteral("MODE"),
                  QStringLiteral("single or dual: the filter mode to explain, or to write with --apply"));
    line.AddFlag({QStringLiteral("json")}, QStringLiteral("explain: one JSON object instead of text"));
    line.AddFlag({QStringLiteral("ext")}, QStringLiteral("make: the identifiers are extended (29 bits)"));
    line.AddFlag({QStringLiteral("apply")}, QStringLiteral("make: write the setting of --mode to the channel"));
    line.AddValue({QStringLiteral("dbc")}, QStringLiteral("FILE"),
                  QStringLiteral("make: the words are names of messages of the DBC file FILE"));
    AddStrictDbcFlag(line);
    AddGatewayOptions(line, GatewayUse::Settings, true);
    AddConfigOptions(line);
    if (!line.ParseToRun(arguments))
        return 0;

    const QStringList positional = line.Positional();
    const QString action = positional.value(0);
    if (action != QLatin1String("make"))
        Refuse(line, {QStringLiteral("ext"), QStringLiteral("apply"), QStringLiteral("dbc"), QStringLiteral("strict-dbc")},
               QStringLiteral("goes with make"));
    if (action == QLatin1String("explain"))
        Explain(line, positional.mid(1));
    else if (action == QLatin1String("make"))
        Make(line, positional.mid(1));
    else
        throw UsageError(action.isEmpty() ? QStringLiteral("an action is needed: explain or make")
                                          : QStringLiteral("no action '%1'; explain or make").arg(action));
    return 0;
}

} // namespace cli
