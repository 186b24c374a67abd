// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exceptions.h"
#include "GatewayChannel.h"

#include <QTest>
#include <QtEndian>

using platform::ChannelNameRules;

namespace {

// The rules a name is read under, by the name a row gives them:
//   plain     the plugin's and the bridge's names: ADDRESS[:DEVICE_PORT]/can0|can1
//   any       /any as well, as a dump reads
//   settings  no device port, as the commands that only read settings read
//   a         -a 10.0.0.9 given: CHANNEL alone
//   a+p       -a 10.0.0.9 and -p 4100 given
//   p         -p 4100 given, -a not
//   offered   -a and -p taken by the program, neither given
ChannelNameRules Rules(const QString &name)
{
    ChannelNameRules rules;
    if (name == QLatin1String("plain"))
        return rules;
    rules.any = name != QLatin1String("settings");
    rules.portAllowed = name != QLatin1String("settings");
    rules.ipOption = QStringLiteral("-a/--address");
    rules.devicePortOption = QStringLiteral("-p/--device-port");
    if (name == QLatin1String("a") || name == QLatin1String("a+p"))
        rules.ip = qToBigEndian(quint32(0x0A000009));
    if (name == QLatin1String("a+p") || name == QLatin1String("p"))
        rules.devicePort = 4100;
    if (name == QLatin1String("any"))
        rules.ipOption.clear();
    return rules;
}

} // namespace

class TestGatewayChannel : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestGatewayChannel::accepted_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<int>("devicePort");
    QTest::addColumn<int>("channel");
    const auto row = [](const char *tag, const char *rules, const char *name, const char *canonical, int port,
                        int channel) {
        QTest::newRow(tag) << QString::fromLatin1(rules) << QString::fromLatin1(name) << QString::fromLatin1(canonical)
                           << port << channel;
    };
    row("default port, can0", "plain", "192.168.0.101/can0", "192.168.0.101:4000/can0", 4000, 0);
    row("default port, can1", "plain", "127.0.0.1/can1", "127.0.0.1:4000/can1", 4000, 1);
    row("port given", "plain", "127.0.0.1:4100/can1", "127.0.0.1:4100/can1", 4100, 1);
    row("lowest port", "plain", "10.0.0.1:1/can0", "10.0.0.1:1/can0", 1, 0);
    row("highest port: CAN1 at 65535", "plain", "10.0.0.1:65534/can0", "10.0.0.1:65534/can0", 65534, 0);
    row("octet 0", "plain", "0.0.0.0/can0", "0.0.0.0:4000/can0", 4000, 0);
    row("any, both channels", "any", "127.0.0.1/any", "127.0.0.1:4000/any", 4000, protocol::AnyChannel);
    row("any with a port", "any", "127.0.0.1:4100/any", "127.0.0.1:4100/any", 4100, protocol::AnyChannel);
    row("settings: address only", "settings", "127.0.0.1/can1", "127.0.0.1:4000/can1", 4000, 1);
    row("channel alone, of -a", "a", "can1", "10.0.0.9:4000/can1", 4000, 1);
    row("any alone, of -a", "a", "any", "10.0.0.9:4000/any", 4000, protocol::AnyChannel);
    row("channel alone, of -a and -p", "a+p", "can0", "10.0.0.9:4100/can0", 4100, 0);
    row("address of the name, port of -p", "p", "127.0.0.1/can1", "127.0.0.1:4100/can1", 4100, 1);
    row("-a and -p offered, name gives both", "offered", "127.0.0.1:4200/can0", "127.0.0.1:4200/can0", 4200, 0);
}

void TestGatewayChannel::accepted()
{
    QFETCH(QString, rules);
    QFETCH(QString, name);
    QFETCH(QString, canonical);
    QFETCH(int, devicePort);
    QFETCH(int, channel);
    try {
        const platform::GatewayChannel parsed = platform::ReadGatewayChannel(name, Rules(rules));
        QCOMPARE(parsed.Name(), canonical);
        QCOMPARE(int(parsed.gateway.devicePort), devicePort);
        QCOMPARE(parsed.channel, channel);
        // What the name gives is where the frames go.
        QCOMPARE(int(parsed.gateway.Channel(1).port), devicePort + 1);
    } catch (const platform::UsageError &error) {
        QFAIL(qPrintable(error.Message));
    }
}

void TestGatewayChannel::refused_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("says"); // what the message must hold
    const auto row = [](const char *tag, const char *rules, const char *name, const QStringList &says) {
        QTest::newRow(tag) << QString::fromLatin1(rules) << QString::fromLatin1(name) << says;
    };
    const auto form = [](const char *name) {
        return QStringList{QStringLiteral("'%1'").arg(QLatin1String(name)), QStringLiteral("ADDRESS[:DEVICE_PORT]/can0")};
    };
    row("empty", "plain", "", form(""));
    row("no channel", "plain", "192.168.0.101", form("192.168.0.101"));
    row("channel 2", "plain", "192.168.0.101/can2", form("192.168.0.101/can2"));
    row("channel without can", "plain", "192.168.0.101/0", form("192.168.0.101/0"));
    row("upper case", "plain", "192.168.0.101/CAN0", form("192.168.0.101/CAN0"));
    row("host name", "plain", "gateway.local/can0", form("gateway.local/can0"));
    row("three octets", "plain", "192.168.0/can0", form("192.168.0/can0"));
    row("five octets", "plain", "192.168.0.1.1/can0", form("192.168.0.1.1/can0"));
    row("octet beyond 255", "plain", "192.168.0.256/can0", form("192.168.0.256/can0"));
    row("octet with a leading zero", "plain", "010.0.0.1/can0", form("010.0.0.1/can0"));
    row("octet with a sign", "plain", "10.0.0.+1/can0", form("10.0.0.+1/can0"));
    row("port 0", "plain", "192.168.0.101:0/can0", form("192.168.0.101:0/can0"));
    row("port 65535 leaves no CAN1", "plain", "192.168.0.101:65535/can0", form("192.168.0.101:65535/can0"));
    row("port beyond 16 bits", "plain", "192.168.0.101:70000/can0", form("192.168.0.101:70000/can0"));
    row("empty port", "plain", "192.168.0.101:/can0", form("192.168.0.101:/can0"));
    row("port with a sign", "plain", "192.168.0.101:+4000/can0", form("192.168.0.101:+4000/can0"));
    row("trailing text", "plain", "192.168.0.101/can0x", form("192.168.0.101/can0x"));
    row("filters left on", "plain", "192.168.0.101/can0,123:7FF", form("192.168.0.101/can0,123:7FF"));
    row("blank", "plain", " 192.168.0.101/can0", form(" 192.168.0.101/can0"));
    row("any where a channel is one", "plain", "192.168.0.101/any", form("192.168.0.101/any"));
    row("channel alone, no option for an address", "plain", "can0", form("can0"));
    row("any: /can2", "any", "127.0.0.1/can2", {"'127.0.0.1/can2'", "/can0, /can1 or /any"});
    row("settings: a device port", "settings", "127.0.0.1:4000/can0",
        {"'127.0.0.1:4000/can0'", "gives a device port"});
    row("settings: /any", "settings", "127.0.0.1/any", {"'127.0.0.1/any'", "ADDRESS/can0 or /can1"});
    row("address twice: -a and the name", "a", "127.0.0.1/can0",
        {"'127.0.0.1/can0' names the gateway's address, and so does -a/--address: give one of them"});
    row("device port twice: -p and the name", "p", "127.0.0.1:4000/can0",
        {"'127.0.0.1:4000/can0' names the device port, and so does -p/--device-port: give one of them"});
    row("-a, -p and a full name", "a+p", "127.0.0.1:4000/can0", {"and so does -a/--address"});
    row("channel alone without -a", "offered", "can0", {"-a/--address is needed: the gateway's IPv4 address"});
    row("channel alone, can2", "a", "can2", {"the channel is can0, can1 or any", "not 'can2'"});
    row("channel alone, upper case", "a", "CAN0", {"not 'CAN0'"});
    row("settings: any alone", "settings", "any", {"the channel is can0 or can1", "not 'any'"});
}

void TestGatewayChannel::refused()
{
    QFETCH(QString, rules);
    QFETCH(QString, name);
    QFETCH(QStringList, says);
    try {
        const platform::GatewayChannel parsed = platform::ReadGatewayChannel(name, Rules(rules));
        QFAIL(qPrintable(QStringLiteral("read as %1").arg(parsed.Name())));
    } catch (const platform::UsageError &error) {
        for (const QString &part : says)
            QVERIFY2(error.Message.contains(part), qPrintable(error.Message));
    }
}

QTEST_GUILESS_MAIN(TestGatewayChannel)
#include "tst_gatewaychannel.moc"
