// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "ChannelIdentity.h"
#include "ConfigCommand.h"
#include "ConfigKeys.h"
#include "Errors.h"
#include "Messages.h"
#include "Output.h"

#include "AddressRange.h"
#include "AddressText.h"
#include "BitTiming.h"
#include "ConfigSweep.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <set>

// scan: the gateways among a range of addresses, found by the read request
// that config sends, with the settings each reports.

namespace cli {
namespace {

const QString Who = QStringLiteral("corvane-cli scan");

// A scan asks a few subnets of a bench, not a network: more is most likely
// a mistyped prefix.
constexpr std::uint64_t MaxAddresses = 4096;

const QString Description = QStringLiteral(
    "Finds the gateways among the addresses of each RANGE, each of them\n"
    "192.168.0.0/24 (without its network and broadcast addresses; /31 and /32\n"
    "every address), 192.168.0.100-120 or one address; none of 0.0.0.0,\n"
    "255.255.255.255 or the multicast addresses, and %1 addresses at most in\n"
    "all. Each address gets the configuration read request, one a millisecond,\n"
    "from the host port (as config sends it, so that gateways that answer at\n"
    "port %2 are heard); those that did not answer get it once more. The scan\n"
    "ends after the wait that follows each round, and lists every gateway that\n"
    "answered: its address, MAC address, device port, host address and port,\n"
    "and each channel's bit rate and filter mode. A note follows the table for\n"
    "an address that several gateways (MAC addresses) answer from, as gateways\n"
    "fresh from the factory do, for a gateway that answered from an address\n"
    "that was not asked, with the address it was asked at (its device_ip), and\n"
    "for an answer whose fields no gateway holds (a filter mode or self_rx of\n"
    "neither value, a host_ip or device_ip of 0.0.0.0 or 255.255.255.255, a\n"
    "multicast MAC address): not a gateway's reply, with its address.");

// Every address of the ranges, each once, in the order given; a range that
// is none or that passes the limit is a UsageError that names it.
std::vector<std::uint32_t> Addresses(const QStringList &ranges)
{
    if (ranges.isEmpty())
        throw UsageError(QStringLiteral("give the addresses to ask: RANGE such as 192.168.0.0/24"));
    std::vector<std::uint32_t> addresses;
    std::set<std::uint32_t> seen;
    for (const QString &text : ranges) {
        const platform::AddressRange range = platform::ReadAddressRange(text);
        // Counted before any is listed, so that 0.0.0.0/1 costs nothing.
        std::uint64_t added = 0;
        for (std::uint64_t ip = range.first; ip <= range.last && seen.size() + added <= MaxAddresses; ++ip)
            added += seen.count(std::uint32_t(ip)) == 0 ? 1 : 0;
        if (seen.size() + added > MaxAddresses)
            throw UsageError(QStringLiteral("'%1' brings the scan to more than %2 addresses (%3 before it, %4 in "
                                            "it); ask at most %2 in one run")
                                 .arg(text)
                                 .arg(MaxAddresses)
                                 .arg(seen.size())
                                 .arg(range.Count()));
        for (std::uint64_t ip = range.first; ip <= range.last; ++ip) {
            if (seen.insert(std::uint32_t(ip)).second)
                addresses.push_back(qToBigEndian(std::uint32_t(ip)));
        }
    }
    return addresses;
}

// What the listing says of one gateway that answered.
struct Found {
    traffic::SweepAnswer answer;
    // The address it was asked at: where it answered from, or, when that
    // was not asked, its device_ip if that was; none for neither.
    std::optional<std::uint32_t> asked;
    // Other gateways (MAC addresses) answered from the same address.
    bool shared = false;
};

// An answer of a reply's form that no gateway sends, from its address, and
// its fields that are out of range.
struct NotGateway {
    std::uint32_t from;
    QStringList fields;
};

struct Listing {
    std::vector<Found> gateways; // by address, then MAC address
    std::vector<NotGateway> others; // by address
};

Listing ListAnswers(const traffic::SweepResult &result, const std::vector<std::uint32_t> &addresses)
{
    const std::set<std::uint32_t> askedSet(addresses.begin(), addresses.end());
    Listing listing;
    std::vector<traffic::SweepAnswer> gateways;
    for (const traffic::SweepAnswer &answer : result.answers) {
        const QStringList fields = FieldsNoGatewayHolds(answer.reply);
        if (fields.isEmpty())
            gateways.push_back(answer);
        else
            listing.others.push_back({answer.from, fields});
    }
    const auto byAddress = [](std::uint32_t a, std::uint32_t b) { return qFromBigEndian(a) < qFromBigEndian(b); };
    std::stable_sort(listing.others.begin(), listing.others.end(),
                     [&](const NotGateway &a, const NotGateway &b) { return byAddress(a.from, b.from); });
    std::map<std::uint32_t, int> macs;
    for (const traffic::SweepAnswer &answer : gateways)
        ++macs[answer.from];
    std::vector<Found> &found = listing.gateways;
    for (const traffic::SweepAnswer &answer : gateways) {
        Found row{answer, std::nullopt, macs[answer.from] > 1};
        std::uint32_t device = 0;
        std::copy(answer.reply.Config.DevIP.begin(), answer.reply.Config.DevIP.end(),
                  reinterpret_cast<std::uint8_t *>(&device));
        if (askedSet.count(answer.from))
            row.asked = answer.from;
        else if (askedSet.count(device))
            row.asked = device;
        found.push_back(row);
    }
    std::sort(found.begin(), found.end(), [&](const Found &a, const Found &b) {
        return a.answer.from != b.answer.from ? byAddress(a.answer.from, b.answer.from)
                                              : a.answer.reply.Mac < b.answer.reply.Mac;
    });
    return listing;
}

QString NotGatewayText(const NotGateway &other)
{
    return QStringLiteral("not a gateway's reply from %1, out of range: %2")
        .arg(platform::AddressText(other.from), other.fields.join(QStringLiteral(", ")));
}

int BitRate(const protocol::TCanChannelConfig &can) { return qRound(protocol::BitTiming{can.Btr0, can.Btr1}.BitRate()); }

QString HostText(const protocol::TGatewayConfig &config)
{
    return QStringLiteral("%1:%2").arg(platform::AddressText(config.HostIP)).arg(config.HostUdpPort);
}

QString Note(const Found &row)
{
    const QString from = platform::AddressText(row.answer.from);
    if (row.shared)
        return QStringLiteral("%1 answers with more than one MAC address: several gateways share it, and a bench "
                              "needs distinct addresses (config set device_ip=... on all but one)")
            .arg(from);
    if (!row.asked)
        return QStringLiteral("%1 answered but was not asked; its device_ip is %2")
            .arg(from, platform::AddressText(row.answer.reply.Config.DevIP));
    if (*row.asked != row.answer.from)
        return QStringLiteral("the gateway asked at %1 (its device_ip) answered from %2")
            .arg(platform::AddressText(*row.asked), from);
    return {};
}

QString Text(const Listing &listing)
{
    const std::vector<Found> &found = listing.gateways;
    const auto columns = [](const QStringList &cells) {
        const int widths[] = {16, 19, 12, 22, 15};
        QString line;
        for (int i = 0; i < cells.size(); ++i)
            line += i + 1 < cells.size() ? cells[i].leftJustified(widths[i]) + QLatin1Char(' ') : cells[i];
        return line + QLatin1Char('\n');
    };
    QString text = columns({QStringLiteral("ADDRESS"), QStringLiteral("MAC"), QStringLiteral("DEVICE_PORT"),
                            QStringLiteral("HOST"), QStringLiteral("CAN0"), QStringLiteral("CAN1")});
    QStringList notes;
    for (const Found &row : found) {
        const protocol::TGatewayConfig &config = row.answer.reply.Config;
        QStringList cells{platform::AddressText(row.answer.from), MacText(row.answer.reply.Mac),
                          QString::number(config.DevUdpPort), HostText(config)};
        for (int channel = 0; channel < 2; ++channel)
            cells << QStringLiteral("%1 %2").arg(BitRate(config.Can(channel))).arg(FilterModeText(config.Can(channel).FilterMode));
        text += columns(cells);
        const QString note = Note(row);
        if (!note.isEmpty() && !notes.contains(note))
            notes << note;
    }
    for (const NotGateway &other : listing.others)
        notes << NotGatewayText(other);
    for (const QString &note : notes)
        text += QStringLiteral("note: ") + note + QLatin1Char('\n');
    return text;
}

QByteArray Json(const Listing &listing, const traffic::SweepResult &result, std::size_t addresses)
{
    QJsonArray gateways;
    for (const Found &row : listing.gateways) {
        const protocol::TGatewayConfig &config = row.answer.reply.Config;
        QJsonObject gateway{
            {QStringLiteral("address"), platform::AddressText(row.answer.from)},
            {QStringLiteral("asked"), row.asked ? QJsonValue(platform::AddressText(*row.asked)) : QJsonValue()},
            {QStringLiteral("shared_address"), row.shared},
            {QStringLiteral("mac"), MacText(row.answer.reply.Mac)},
            {QStringLiteral("device_ip"), platform::AddressText(config.DevIP)},
            {QStringLiteral("device_port"), config.DevUdpPort},
            {QStringLiteral("host_ip"), platform::AddressText(config.HostIP)},
            {QStringLiteral("host_port"), config.HostUdpPort},
        };
        for (int channel = 0; channel < 2; ++channel)
            gateway.insert(QLatin1String(protocol::ChannelName(channel)),
                           QJsonObject{{QStringLiteral("bitrate"), BitRate(config.Can(channel))},
                                       {QStringLiteral("filter_mode"), FilterModeText(config.Can(channel).FilterMode)}});
        gateways.append(gateway);
    }
    QJsonArray others;
    for (const NotGateway &other : listing.others)
        others.append(QJsonObject{{QStringLiteral("address"), platform::AddressText(other.from)},
                                  {QStringLiteral("out_of_range"), QJsonArray::fromStringList(other.fields)}});
    const QJsonObject scan{{QStringLiteral("gateways"), gateways},
                           {QStringLiteral("not_gateways"), others},
                           {QStringLiteral("addresses"), double(addresses)},
                           {QStringLiteral("requests"), double(result.requests)},
                           {QStringLiteral("ignored"), double(result.ignored)}};
    return QJsonDocument(scan).toJson(QJsonDocument::Indented);
}

} // namespace

int RunScan(const QStringList &arguments)
{
    platform::CommandLine line(Who, QStringLiteral("[OPTIONS] RANGE..."), Description.arg(MaxAddresses).arg(protocol::HostConfigPort));
    line.AddValue({QStringLiteral("P"), QStringLiteral("host-port")}, QStringLiteral("PORT"),
                  QStringLiteral("the port to ask from and hear the answers at (%1)").arg(protocol::HostConfigPort));
    line.AddValue({QStringLiteral("bind")}, QStringLiteral("ADDRESS"),
                  QStringLiteral("the local address to bind (0.0.0.0)"));
    line.AddValue({QStringLiteral("config-port")}, QStringLiteral("PORT"),
                  QStringLiteral("the gateways' configuration port (%1)").arg(protocol::GatewayConfigPort));
    line.AddValue({QStringLiteral("timeout")}, QStringLiteral("MS"),
                  QStringLiteral("how long to wait for answers after each round (1000)"));
    line.AddFlag({QStringLiteral("json")}, QStringLiteral("one JSON object instead of the table"));
    line.SetEpilogue(QStringLiteral("The table goes to standard output, a line of what was asked and heard to\n"
                                    "standard error. Exit status: 0 whether or not a gateway answered."));
    if (!line.ParseToRun(arguments))
        return 0;

    traffic::ConfigSweepOptions options;
    options.hostPort = line.Port(QStringLiteral("host-port")).value_or(options.hostPort);
    options.bindIp = line.Ipv4(QStringLiteral("bind")).value_or(options.bindIp);
    options.configPort = line.Port(QStringLiteral("config-port")).value_or(options.configPort);
    options.wait = std::chrono::milliseconds(line.Number(QStringLiteral("timeout"), 1, 600000).value_or(options.wait.count()));
    options.addresses = Addresses(line.Positional());
    options.portTaken = HostPortTaken();

    const traffic::SweepResult result = traffic::SweepConfig(options);
    const Listing listing = ListAnswers(result, options.addresses);
    PrintResult(line.IsSet(QStringLiteral("json")) ? QString::fromUtf8(Json(listing, result, options.addresses.size()))
                                                   : Text(listing));
    const QString others = listing.others.empty()
        ? QString()
        : QStringLiteral(", %1 not a gateway's reply").arg(listing.others.size());
    PrintDiagnostic(Who, QStringLiteral("asked %1 addresses with %2 requests: %3 answers%4, %5 other datagrams ignored")
                             .arg(options.addresses.size())
                             .arg(result.requests)
                             .arg(listing.gateways.size())
                             .arg(others)
                             .arg(result.ignored));
    return 0;
}

} // namespace cli
