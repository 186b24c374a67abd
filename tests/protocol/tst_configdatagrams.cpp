// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigDatagrams.h"
#include "ConfigRecords.h"

#include <QTest>

using namespace protocol;
using testsupport::RecordBytes;
using testsupport::RecordOf;

Q_DECLARE_METATYPE(protocol::TGatewayConfig)

namespace {

QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

// Every field by name, so that a field read from the wrong place shows.
QString Fields(const TGatewayConfig &c)
{
    const auto ip = [](const std::array<std::uint8_t, 4> &a) {
        return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
    };
    QString text = QStringLiteral("host %1:%2 dev %3:%4 mask %5 router %6")
                       .arg(ip(c.HostIP)).arg(c.HostUdpPort).arg(ip(c.DevIP)).arg(c.DevUdpPort)
                       .arg(ip(c.DevNetMask), ip(c.DevRouterIP));
    for (int channel = 0; channel < 2; ++channel) {
        const TCanChannelConfig &can = c.Can(channel);
        text += QStringLiteral(" | can%1 code %2 mask %3 mode %4 btr %5/%6 self %7")
                    .arg(channel).arg(can.AccCode, 0, 16).arg(can.AccMask, 0, 16)
                    .arg(can.FilterMode).arg(can.Btr0, 0, 16).arg(can.Btr1, 0, 16)
                    .arg(can.SelfTxRx);
    }
    return text;
}

// Each field a value of its own, so that swapped or misplaced fields differ.
TGatewayConfig EveryFieldSet()
{
    TGatewayConfig c;
    c.HostIP = {10, 1, 2, 3};
    c.HostUdpPort = 0x1234;
    c.DevIP = {10, 4, 5, 6};
    c.DevNetMask = {255, 255, 0, 0};
    c.DevRouterIP = {10, 4, 0, 1};
    c.DevUdpPort = 0xABCD;
    c.Can0 = {0x11223344, 0x55667788, 1, 0x03, 0x1C, 1};
    c.Can1 = {0xC6D78880, 0x00000007, 0, 0x81, 0x2F, 0};
    return c;
}

const QByteArray DefaultRecord = Hex("C0A8003712C0C0A80065FFFFFF00C0A800010FA0"
                                     "00000000FFFFFFFF00001400"
                                     "00000000FFFFFFFF00001400");
const QByteArray Mac = Hex("021A2B3C4D5E");

} // namespace

class TestConfigDatagrams : public QObject {
    Q_OBJECT
private slots:
    void record_data();
    void record();
    void write_data() { record_data(); }
    void write();
    void reply_data() { record_data(); }
    void reply();
    void readRequest();
    void malformedCommands_data();
    void malformedCommands();
    void replyLengths_data();
    void replyLengths();
};

// A record and its 44 bytes: each direction is checked against the same row.
void TestConfigDatagrams::record_data()
{
    QTest::addColumn<TGatewayConfig>("config");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("defaults") << DefaultConfig() << DefaultRecord;
    QTest::newRow("every field set")
        << EveryFieldSet()
        << Hex("0A0102031234" "0A040506" "FFFF0000" "0A040001" "ABCD"
               "11223344" "55667788" "01031C01"
               "C6D78880" "00000007" "00812F00");
}

void TestConfigDatagrams::record()
{
    QFETCH(TGatewayConfig, config);
    QFETCH(QByteArray, bytes);
    QCOMPARE(RecordBytes(config).toHex(' '), bytes.toHex(' '));
    QCOMPARE(Fields(RecordOf(bytes)), Fields(config));
}

void TestConfigDatagrams::write()
{
    QFETCH(TGatewayConfig, config);
    QFETCH(QByteArray, bytes);
    const QByteArray datagram = Hex("AABB") + bytes;
    QCOMPARE(WriteDatagram(config).toHex(' '), datagram.toHex(' '));
    const ConfigCommand command = ParseConfigCommand(datagram);
    QCOMPARE(int(command.kind), int(ConfigCommand::Write));
    QCOMPARE(Fields(command.record), Fields(config));
}

void TestConfigDatagrams::reply()
{
    QFETCH(TGatewayConfig, config);
    QFETCH(QByteArray, bytes);
    const QByteArray datagram = bytes + Mac;
    TConfigReply sent;
    sent.Config = config;
    std::copy(Mac.begin(), Mac.end(), sent.Mac.begin());
    QCOMPARE(ReplyDatagram(sent).toHex(' '), datagram.toHex(' '));
    const std::optional<TConfigReply> parsed = ParseReply(datagram.constData(), int(datagram.size()));
    QVERIFY(parsed);
    QCOMPARE(Fields(parsed->Config), Fields(config));
    QVERIFY(parsed->Mac == sent.Mac);
}

void TestConfigDatagrams::readRequest()
{
    QCOMPARE(ReadRequest(), Hex("CCDD"));
    QCOMPARE(int(ParseConfigCommand(Hex("CCDD")).kind), int(ConfigCommand::Read));
}

// The gateway takes exactly CC DD or AA BB with 44 bytes.
void TestConfigDatagrams::malformedCommands_data()
{
    QTest::addColumn<QByteArray>("datagram");
    const QByteArray write = WriteDatagram(DefaultConfig());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("CC alone") << Hex("CC");
    QTest::newRow("CC DD and more") << Hex("CCDD00");
    QTest::newRow("DD CC") << Hex("DDCC");
    QTest::newRow("write one byte short") << write.left(45);
    QTest::newRow("write one byte long") << write + '\0';
    QTest::newRow("write marker alone") << Hex("AABB");
    QTest::newRow("BB AA and 44 bytes") << Hex("BBAA") + write.mid(2);
    QTest::newRow("64 KiB") << QByteArray(65507, '\xCC');
}

void TestConfigDatagrams::malformedCommands()
{
    QFETCH(QByteArray, datagram);
    QCOMPARE(int(ParseConfigCommand(datagram).kind), int(ConfigCommand::Malformed));
}

// The host reads a reply of at least 50 bytes and ignores what follows.
void TestConfigDatagrams::replyLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("isReply");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("record alone") << 44 << false;
    QTest::newRow("one short") << 49 << false;
    QTest::newRow("exact") << 50 << true;
    QTest::newRow("longer") << 60 << true;
}

void TestConfigDatagrams::replyLengths()
{
    QFETCH(int, length);
    QFETCH(bool, isReply);
    QByteArray datagram = DefaultRecord + Mac + QByteArray(10, '\x77');
    datagram.truncate(length);
    const std::optional<TConfigReply> reply = ParseReply(datagram.constData(), length);
    QCOMPARE(reply.has_value(), isReply);
    if (!reply)
        return;
    QCOMPARE(RecordBytes(reply->Config), DefaultRecord);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply->Mac.data()), 6), Mac);
}

QTEST_APPLESS_MAIN(TestConfigDatagrams)
#include "tst_configdatagrams.moc"
