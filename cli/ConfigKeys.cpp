// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigKeys.h"

#include "AddressText.h"
#include "BitTiming.h"
#include "Errors.h"
#include "GatewayChannel.h"
#include "ValueText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtAlgorithms>
#include <QtEndian>
#include <algorithm>
#include <type_traits>

namespace cli {
namespace {

using protocol::TCanChannelConfig;
using protocol::TConfigReply;
using protocol::TGatewayConfig;

// How a key's value is written and read.
enum class Kind { Address, HostPort, DevicePort, Hex32, Register, FilterMode, Switch, BitRate, Mac };

// Every value fits 64 bits: an address as its four octets, first octet most
// significant; a MAC address as its six bytes the same way.
using Value = std::uint64_t;

struct Key {
    QString name;
    Kind kind;
    Value (*get)(const TConfigReply &reply); // null: the key is only written (bitrate)
    void (*set)(TGatewayConfig &record, Value value); // null: read-only (mac)
    // The keys an assignment to this one sets, a bit each (bit i: key i):
    // itself, or for a bit rate its channel's two registers.
    std::uint32_t fields = 0;
};

template <auto member> Value GetAddress(const TConfigReply &reply)
{
    Value value = 0;
    for (std::uint8_t octet : reply.Config.*member)
        value = value << 8 | octet;
    return value;
}

template <auto member> void SetAddress(TGatewayConfig &record, Value value)
{
    for (int i = 3; i >= 0; --i, value >>= 8)
        (record.*member)[std::size_t(i)] = std::uint8_t(value);
}

template <auto member> Value GetNumber(const TConfigReply &reply) { return reply.Config.*member; }

template <auto member> void SetNumber(TGatewayConfig &record, Value value)
{
    using Field = std::remove_reference_t<decltype(record.*member)>;
    record.*member = Field(value);
}

template <int channel, auto member> Value GetCan(const TConfigReply &reply)
{
    return reply.Config.Can(channel).*member;
}

template <int channel, auto member> void SetCan(TGatewayConfig &record, Value value)
{
    using Field = std::remove_reference_t<decltype(record.Can(channel).*member)>;
    record.Can(channel).*member = Field(value);
}

// A bit rate is kept as the two registers that make it, BTR0 high.
template <int channel> void SetBitRate(TGatewayConfig &record, Value value)
{
    record.Can(channel).Btr0 = std::uint8_t(value >> 8);
    record.Can(channel).Btr1 = std::uint8_t(value);
}

Value GetMac(const TConfigReply &reply)
{
    Value value = 0;
    for (std::uint8_t byte : reply.Mac)
        value = value << 8 | byte;
    return value;
}

template <int channel> void AddChannelKeys(std::vector<Key> &keys)
{
    const auto name = [](const char *field) {
        return QStringLiteral("%1.%2").arg(QLatin1String(protocol::ChannelName(channel)), QLatin1String(field));
    };
    keys.push_back({name("acc_code"), Kind::Hex32, GetCan<channel, &TCanChannelConfig::AccCode>,
                    SetCan<channel, &TCanChannelConfig::AccCode>});
    keys.push_back({name("acc_mask"), Kind::Hex32, GetCan<channel, &TCanChannelConfig::AccMask>,
                    SetCan<channel, &TCanChannelConfig::AccMask>});
    keys.push_back({name("filter_mode"), Kind::FilterMode, GetCan<channel, &TCanChannelConfig::FilterMode>,
                    SetCan<channel, &TCanChannelConfig::FilterMode>});
    const std::size_t btr0 = keys.size(); // btr1 follows it
    keys.push_back({name("btr0"), Kind::Register, GetCan<channel, &TCanChannelConfig::Btr0>,
                    SetCan<channel, &TCanChannelConfig::Btr0>});
    keys.push_back({name("btr1"), Kind::Register, GetCan<channel, &TCanChannelConfig::Btr1>,
                    SetCan<channel, &TCanChannelConfig::Btr1>});
    keys.push_back({name("self_rx"), Kind::Switch, GetCan<channel, &TCanChannelConfig::SelfTxRx>,
                    SetCan<channel, &TCanChannelConfig::SelfTxRx>});
    keys.push_back({name("bitrate"), Kind::BitRate, nullptr, SetBitRate<channel>, 3u << btr0});
}

// The record's fields in its order, each channel's bit rate after its
// registers, and the MAC address last.
const std::vector<Key> &Keys()
{
    static const std::vector<Key> keys = [] {
        std::vector<Key> all{
            {QStringLiteral("host_ip"), Kind::Address, GetAddress<&TGatewayConfig::HostIP>,
             SetAddress<&TGatewayConfig::HostIP>},
            {QStringLiteral("host_port"), Kind::HostPort, GetNumber<&TGatewayConfig::HostUdpPort>,
             SetNumber<&TGatewayConfig::HostUdpPort>},
            {QStringLiteral("device_ip"), Kind::Address, GetAddress<&TGatewayConfig::DevIP>,
             SetAddress<&TGatewayConfig::DevIP>},
            {QStringLiteral("subnet_mask"), Kind::Address, GetAddress<&TGatewayConfig::DevNetMask>,
             SetAddress<&TGatewayConfig::DevNetMask>},
            {QStringLiteral("router_ip"), Kind::Address, GetAddress<&TGatewayConfig::DevRouterIP>,
             SetAddress<&TGatewayConfig::DevRouterIP>},
            {QStringLiteral("device_port"), Kind::DevicePort, GetNumber<&TGatewayConfig::DevUdpPort>,
             SetNumber<&TGatewayConfig::DevUdpPort>},
        };
        AddChannelKeys<0>(all);
        AddChannelKeys<1>(all);
        all.push_back({QStringLiteral("mac"), Kind::Mac, GetMac, nullptr});
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].fields == 0)
                all[i].fields = 1u << i;
        }
        return all;
    }();
    return keys;
}

int FindKey(const QString &name)
{
    const std::vector<Key> &keys = Keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (name == keys[i].name)
            return int(i);
    }
    return -1;
}

QString Hex(Value value, int digits)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString Format(Kind kind, Value value)
{
    switch (kind) {
    case Kind::Address:
        return platform::AddressText(qToBigEndian(std::uint32_t(value)));
    case Kind::Hex32:
        return Hex(value, 8);
    case Kind::Register:
        return Hex(value, 2);
    case Kind::FilterMode:
        // A byte that is neither mode shows as itself, and is refused when
        // read back, as it means nothing to the gateway.
        return value == 0 ? QStringLiteral("single") : value == 1 ? QStringLiteral("dual") : QString::number(value);
    case Kind::Switch:
        return value == 0 ? QStringLiteral("off") : value == 1 ? QStringLiteral("on") : QString::number(value);
    case Kind::Mac: {
        QStringList bytes;
        for (int shift = 40; shift >= 0; shift -= 8)
            bytes << QString::number(value >> shift & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        return bytes.join(QLatin1Char(':'));
    }
    case Kind::HostPort:
    case Kind::DevicePort:
    case Kind::BitRate:
        break;
    }
    return QString::number(value);
}

// Whether text is 1 to maxDigits digits of the base (10 or 16), nothing else.
bool AllDigits(QStringView text, int maxDigits, int base)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (const QChar c : text) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const QChar lower = c.toLower();
        const bool hexLetter = lower >= QLatin1Char('a') && lower <= QLatin1Char('f');
        if (!decimal && !(base == 16 && hexLetter))
            return false;
    }
    return true;
}

// Decimal digits without a sign; a value too long for any key fails.
std::optional<Value> Decimal(const QString &text)
{
    if (!AllDigits(text, 10, 10))
        return std::nullopt;
    return text.toULongLong();
}

// Hexadecimal digits, "0x" in front or not: these keys take no decimal.
std::optional<Value> Hexadecimal(const QString &text, int maxDigits)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    if (!AllDigits(digits, maxDigits, 16))
        return std::nullopt;
    return digits.toULongLong(nullptr, 16);
}

// A number the gateway's port pair P, P + 1 cannot use beside its
// configuration port.
bool ClashesWithConfigPort(Value port)
{
    return port == protocol::GatewayConfigPort || port + 1 == protocol::GatewayConfigPort;
}

// The value of text for a key of kind; a refusal names the assignment.
Value Parse(Kind kind, const QString &text, const QString &assignment)
{
    const auto refused = [&assignment](const QString &reason) {
        return UsageError(QStringLiteral("%1: %2").arg(assignment, reason));
    };
    switch (kind) {
    case Kind::Address:
        // As every program reads an address: a leading zero would read as
        // octal elsewhere.
        if (const std::optional<std::uint32_t> address = platform::ParseIpv4(text))
            return qFromBigEndian(*address);
        throw refused(QStringLiteral("not an IPv4 address (four numbers 0 to 255 joined by dots)"));
    case Kind::HostPort:
        if (const std::optional<std::uint16_t> port = platform::ParsePort(text))
            return *port;
        throw refused(QStringLiteral("not a port number (1 to 65535)"));
    case Kind::DevicePort: {
        const std::optional<std::uint16_t> port = platform::ParsePort(text, protocol::HighestDevicePort);
        if (!port)
            throw refused(QStringLiteral("not a port number for CAN0 (1 to 65534; CAN1 takes the next)"));
        if (ClashesWithConfigPort(*port))
            throw refused(QStringLiteral("CAN0 or CAN1 would take the configuration port %1")
                              .arg(protocol::GatewayConfigPort));
        return *port;
    }
    case Kind::Hex32:
        if (const std::optional<Value> value = Hexadecimal(text, 8))
            return *value;
        throw refused(QStringLiteral("not a 32-bit value (one to eight hexadecimal digits)"));
    case Kind::Register:
        if (const std::optional<Value> value = Hexadecimal(text, 2))
            return *value;
        throw refused(QStringLiteral("not a register value (one or two hexadecimal digits)"));
    case Kind::FilterMode:
        if (text == QLatin1String("single") || text == QLatin1String("dual"))
            return text == QLatin1String("dual") ? 1 : 0;
        throw refused(QStringLiteral("not single or dual"));
    case Kind::Switch:
        if (text == QLatin1String("off") || text == QLatin1String("on"))
            return text == QLatin1String("on") ? 1 : 0;
        throw refused(QStringLiteral("not on or off"));
    case Kind::BitRate: {
        const std::optional<Value> rate = Decimal(text);
        if (!rate || *rate > 1000000 || *rate == 0)
            throw refused(QStringLiteral("not a bit rate (1 to 1000000 bit/s, in decimal)"));
        const std::optional<protocol::BitTiming> timing = protocol::TimingForBitRate(int(*rate));
        if (!timing)
            throw refused(QStringLiteral("no BTR0/BTR1 setting of a 16 MHz controller makes this rate exactly"));
        return Value(timing->btr0) << 8 | timing->btr1;
    }
    case Kind::Mac:
        if (const std::optional<platform::MacAddress> mac = platform::ParseMac(text)) {
            Value bytes = 0;
            for (const std::uint8_t byte : *mac)
                bytes = bytes << 8 | byte;
            return bytes;
        }
        throw refused(QStringLiteral("not a MAC address (six hexadecimal bytes joined by colons)"));
    }
    Q_UNREACHABLE();
    return 0;
}

QString ValueForm(Kind kind)
{
    switch (kind) {
    case Kind::Address:
        return QStringLiteral("IPv4 address in dotted decimal");
    case Kind::HostPort:
        return QStringLiteral("port the gateway sends CAN traffic to, 1 to 65535");
    case Kind::DevicePort:
        return QStringLiteral("CAN0's port, 1 to 65534 (CAN1: the next), not 2999 or 3000");
    case Kind::Hex32:
        return QStringLiteral("32 bits in hexadecimal, as 0x1FFFFFFF");
    case Kind::Register:
        return QStringLiteral("one byte in hexadecimal, as 0x1C");
    case Kind::FilterMode:
        return QStringLiteral("single or dual");
    case Kind::Switch:
        return QStringLiteral("on or off");
    case Kind::BitRate:
        return QStringLiteral("bit/s: sets btr0 and btr1 as a 16 MHz controller makes it");
    case Kind::Mac:
        return QStringLiteral("the gateway's MAC address, read-only");
    }
    return {};
}

// Why no gateway holds value in key; empty where one may.
QString NoGatewayHolds(const Key &key, Value value)
{
    switch (key.kind) {
    case Kind::FilterMode:
    case Kind::Switch:
        return value > 1 ? QStringLiteral("not ") + ValueForm(key.kind) : QString();
    case Kind::Address:
        // A mask or a router may be all zeros or all ones; the gateway's own
        // address and the one it sends to may not.
        if (key.name != QLatin1String("host_ip") && key.name != QLatin1String("device_ip"))
            return {};
        return value == 0 ? QStringLiteral("no address") : value == 0xFFFFFFFF ? QStringLiteral("the broadcast address") : QString();
    case Kind::Mac:
        // The lowest bit of the first byte marks a group address.
        return (value >> 40 & 1) != 0 ? QStringLiteral("a multicast address") : QString();
    default:
        return {};
    }
}

// At most 60 characters of text, each that the terminal would not show as
// itself a '?', and the length of what is left out.
QString Quoted(const QString &text)
{
    constexpr qsizetype Shown = 60;
    QString quoted;
    for (const QChar c : QStringView(text).left(Shown))
        quoted += c.isPrint() && c != QChar::ReplacementCharacter ? c : QLatin1Char('?');
    if (text.size() > Shown)
        quoted += QStringLiteral("... (%1 characters)").arg(text.size());
    return quoted;
}

} // namespace

QStringList ConfigLines(const TConfigReply &reply)
{
    QStringList lines;
    for (const Key &key : Keys()) {
        if (key.get)
            lines << key.name + QLatin1Char('=') + Format(key.kind, key.get(reply));
    }
    return lines;
}

QByteArray ConfigJson(const TConfigReply &reply)
{
    QJsonObject settings;
    for (const Key &key : Keys()) {
        if (!key.get)
            continue;
        const Value value = key.get(reply);
        QJsonValue json;
        switch (key.kind) {
        case Kind::HostPort:
        case Kind::DevicePort:
        case Kind::Hex32:
        case Kind::Register:
            json = double(value);
            break;
        case Kind::Switch:
            json = value != 0;
            break;
        default:
            json = Format(key.kind, value);
        }
        // A channel's keys go into an object of their own: can0.btr1 is
        // "btr1" inside "can0".
        const qsizetype dot = key.name.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            settings.insert(key.name, json);
        } else {
            const QString channel = key.name.left(dot);
            QJsonObject group = settings.value(channel).toObject();
            group.insert(key.name.mid(dot + 1), json);
            settings.insert(channel, group);
        }
    }
    return QJsonDocument(settings).toJson(QJsonDocument::Indented);
}

QStringList FieldsNoGatewayHolds(const TConfigReply &reply)
{
    QStringList fields;
    for (const Key &key : Keys()) {
        if (!key.get)
            continue;
        const Value value = key.get(reply);
        const QString why = NoGatewayHolds(key, value);
        if (!why.isEmpty())
            fields << QStringLiteral("%1=%2 (%3)").arg(key.name, Format(key.kind, value), why);
    }
    return fields;
}

QString MacText(const std::array<std::uint8_t, 6> &mac) { return Format(Kind::Mac, GetMac({{}, mac})); }

QString FilterModeText(std::uint8_t mode) { return Format(Kind::FilterMode, mode); }

QStringList ConfigChanges(const TGatewayConfig &before, const TGatewayConfig &after)
{
    QStringList changes;
    const TConfigReply old{before, {}};
    const TConfigReply now{after, {}};
    for (const Key &key : Keys()) {
        if (!key.get || !key.set || key.get(old) == key.get(now))
            continue;
        changes << QStringLiteral("%1: %2 -> %3")
                       .arg(key.name, Format(key.kind, key.get(old)), Format(key.kind, key.get(now)));
    }
    return changes;
}

QString ConfigKeysHelp()
{
    QString help;
    for (const Key &key : Keys())
        help += QStringLiteral("  %1  %2\n").arg(key.name.leftJustified(18), ValueForm(key.kind));
    return help;
}

void ConfigEdit::Add(const QString &assignment)
{
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    if (equals < 0)
        throw UsageError(QStringLiteral("%1: not KEY=VALUE").arg(Quoted(assignment)));
    // Messages quote it: a file of binary data or a line of megabytes stays
    // one short line on the terminal.
    const QString text = Quoted(assignment.trimmed());
    const QString name = assignment.left(equals).trimmed();
    const QString valueText = assignment.mid(equals + 1).trimmed();
    const int key = FindKey(name);
    if (key < 0)
        throw UsageError(QStringLiteral("%1: unknown key").arg(text));
    const Kind kind = Keys()[std::size_t(key)].kind;
    const Value value = Parse(kind, valueText, text);
    if (kind == Kind::Mac) {
        if (mac)
            throw UsageError(QStringLiteral("%1: mac is set already by %2").arg(text, macText));
        mac.emplace();
        for (int i = 5; i >= 0; --i)
            (*mac)[std::size_t(i)] = std::uint8_t(value >> (8 * (5 - i)));
        macText = text;
        return;
    }
    for (const Assignment &earlier : assignments) {
        if (const std::uint32_t both = Keys()[std::size_t(earlier.key)].fields & Keys()[std::size_t(key)].fields) {
            const int first = qCountTrailingZeroBits(both);
            throw UsageError(QStringLiteral("%1: %2 is set already by %3")
                                 .arg(text, Keys()[std::size_t(first)].name, earlier.text));
        }
    }
    assignments.push_back({key, value, text});
}

void ConfigEdit::SetAcceptanceFilter(int channel, const protocol::AcceptanceFilter &filter)
{
    const auto key = [channel](const char *field) {
        return FindKey(QStringLiteral("%1.%2").arg(QLatin1String(protocol::ChannelName(channel)), QLatin1String(field)));
    };
    Put(key("acc_code"), filter.code);
    Put(key("acc_mask"), filter.mask);
    Put(key("filter_mode"), filter.dual ? 1 : 0);
}

void ConfigEdit::Put(int key, Value value)
{
    const Key &put = Keys()[std::size_t(key)];
    assignments.erase(std::remove_if(assignments.begin(), assignments.end(),
                                     [&](const Assignment &earlier) {
                                         return (Keys()[std::size_t(earlier.key)].fields & put.fields) != 0;
                                     }),
                      assignments.end());
    assignments.push_back({key, value, put.name + QLatin1Char('=') + Format(put.kind, value)});
}

void ConfigEdit::ApplyTo(TGatewayConfig &record) const
{
    for (const Assignment &assignment : assignments)
        Keys()[std::size_t(assignment.key)].set(record, assignment.value);
}

ConfigEdit ParseConfigText(const QString &text, const QString &source)
{
    ConfigEdit edit;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        try {
            edit.Add(line);
        } catch (const UsageError &refused) {
            throw RunError(QStringLiteral("%1:%2: %3").arg(source).arg(i + 1).arg(refused.Message));
        }
    }
    return edit;
}

} // namespace cli
