// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelIdentity.h"

#include <QTest>

namespace {

// The gateways of a list of "ADDRESS:PORT" texts.
std::vector<protocol::GatewayAddress> Gateways(const QStringList &texts)
{
    std::vector<protocol::GatewayAddress> gateways;
    for (const QString &text : texts) {
        const std::optional<protocol::GatewayChannel::Parsed> parsed =
            protocol::GatewayChannel::Parse(QString(text + QStringLiteral("/can0")));
        gateways.push_back(parsed->Under({}).gateway);
    }
    return gateways;
}

} // namespace

class TestChannelIdentity : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void logName_data();
    void logName();
    void indexAndBack();
};

void TestChannelIdentity::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name"); // under 10.0.0.9:4100, or "-" for none
    QTest::newRow("address and channel, port of the gateway given") << "192.168.0.101/can1" << "192.168.0.101:4100/can1";
    QTest::newRow("address, port, channel") << "127.0.0.1:4200/can0" << "127.0.0.1:4200/can0";
    QTest::newRow("any, port of the gateway given") << "127.0.0.1/any" << "127.0.0.1:4100/any";
    QTest::newRow("channel alone") << "can1" << "10.0.0.9:4100/can1";
    QTest::newRow("any alone") << "any" << "10.0.0.9:4100/any";
    QTest::newRow("highest port") << "10.0.0.1:65534/can0" << "10.0.0.1:65534/can0";
    QTest::newRow("port where CAN1 would pass 65535") << "10.0.0.1:65535/can0" << "-";
    QTest::newRow("port 0") << "10.0.0.1:0/can0" << "-";
    QTest::newRow("empty port") << "10.0.0.1:/can0" << "-";
    QTest::newRow("leading zero") << "010.0.0.1/can0" << "-";
    QTest::newRow("three octets") << "10.0.1/can0" << "-";
    QTest::newRow("no address") << "/can0" << "-";
    QTest::newRow("can2") << "10.0.0.1/can2" << "-";
    QTest::newRow("upper case") << "10.0.0.1/CAN0" << "-";
    QTest::newRow("channel alone, can2") << "can2" << "-";
    QTest::newRow("a log name") << "g0.102c1" << "-";
    QTest::newRow("empty") << "" << "-";
}

void TestChannelIdentity::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    const std::optional<protocol::GatewayChannel::Parsed> parsed = protocol::GatewayChannel::Parse(text);
    QCOMPARE(parsed ? parsed->Under(Gateways({QStringLiteral("10.0.0.9:4100")})[0]).Name() : QStringLiteral("-"),
             name);
}

void TestChannelIdentity::logName_data()
{
    QTest::addColumn<QStringList>("gateways");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("logName");
    QTest::newRow("one gateway") << QStringList{"192.168.0.101:4000"} << "192.168.0.101/can1" << "can1";
    QTest::newRow("several: the last two octets")
        << QStringList{"192.168.0.101:4000", "192.168.1.102:4000"} << "192.168.1.102/can1" << "g1.102c1";
    QTest::newRow("several at one address: the port")
        << QStringList{"192.168.0.101:4000", "192.168.0.101:4100"} << "192.168.0.101:4100/can0" << "g101p4100c0";
    QTest::newRow("octets shared, ports shared too: the octets")
        << QStringList{"10.0.0.101:4000", "10.1.0.101:4000"} << "10.1.0.101/can0" << "g0.101c0";
    QTest::newRow("longest: 15 characters")
        << QStringList{"10.0.255.255:4000", "10.0.255.254:4000"} << "10.0.255.255/can1" << "g255.255c1";
    QTest::newRow("a gateway not taken") << QStringList{"192.168.0.101:4000"} << "192.168.0.102/can0" << "";
    QTest::newRow("both channels") << QStringList{"192.168.0.101:4000"} << "192.168.0.101/any" << "";
}

void TestChannelIdentity::logName()
{
    QFETCH(QStringList, gateways);
    QFETCH(QString, channel);
    QFETCH(QString, logName);
    const protocol::GatewayChannel named = protocol::GatewayChannel::Parse(channel)->Under({});
    QCOMPARE(named.LogName(Gateways(gateways)), logName);
}

void TestChannelIdentity::indexAndBack()
{
    const std::vector<protocol::GatewayAddress> gateways =
        Gateways({QStringLiteral("10.0.0.1:4000"), QStringLiteral("10.0.0.2:4000"), QStringLiteral("10.0.0.1:4100")});
    for (std::size_t index = 0; index < 2 * gateways.size(); ++index) {
        const protocol::GatewayChannel channel = protocol::GatewayChannel::At(gateways, index);
        QCOMPARE(channel.gateway, gateways[index / 2]);
        QCOMPARE(channel.channel, int(index % 2));
        QCOMPARE(channel.Index(gateways), std::optional<std::size_t>(index));
        QCOMPARE(protocol::ChannelIndex(index / 2, channel.channel), index);
    }
    QCOMPARE(protocol::ChannelOfName(std::string_view("can1")), std::optional<int>(1));
    QCOMPARE(protocol::ChannelOfName(QStringView(u"any")), std::optional<int>(protocol::AnyChannel));
    QCOMPARE(protocol::ChannelOfName(QStringView(u"can10")), std::nullopt);
}

QTEST_APPLESS_MAIN(TestChannelIdentity)
#include "tst_channelidentity.moc"
