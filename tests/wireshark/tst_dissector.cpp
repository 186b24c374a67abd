// SPDX-License-Identifier: GPL-3.0-or-later
// The Wireshark dissector over crafted datagrams of every kind: tshark reads
// one capture of them all, and each row checks the fields of its packet.
#include "BitTiming.h"
#include "Capture.h"
#include "ConfigRecords.h"
#include "Tshark.h"

#include <QTest>
#include <vector>

using wiresharktest::Datagram;

namespace {

// The dissector's default ports.
constexpr quint16 Host = 4800;
constexpr quint16 Can0 = 4000;
constexpr quint16 Can1 = 4001;
constexpr quint16 Config = 3000;

// A datagram and what tshark shows of it: "field=value" (occurrences joined
// by commas, empty when absent) or "field#=n" (its number of occurrences).
// A row that names no expert message expects none.
struct Case {
    QByteArray name;
    Datagram datagram;
    QStringList expected;
};

QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

const QByteArray Std123 = Hex("03 00000123 0A0B0C0000000000");

QString BadRun(int bytes)
{
    return QStringLiteral("_ws.expert.message=%1 bytes: not a whole run of 1 to 1000 records of 13 bytes")
        .arg(bytes);
}

std::vector<Case> CanCases()
{
    return {
        {"standard data frame to CAN0",
         {Host, Can0, Std123},
         {"_ws.col.Info=CAN0 std 0x123 [3] 0A 0B 0C", "ferrix.can.direction=0", "ferrix.can.count=1",
          "ferrix.not_captured=",
          "ferrix.can.channel=0", "ferrix.can.ext=0", "ferrix.can.remote=0", "ferrix.can.length=3",
          "ferrix.can.id=0x00000123", "ferrix.can.data=0a 0b 0c", "ferrix.can.unused=00 00 00 00 00",
          "can.id=291", "can.flags.xtd=0", "can.flags.rtr=0", "can.len=3"}},
        {"extended data frame from CAN1, followed by J1939",
         {Can1, Host, Hex("88 18FEF100 0102030405060708")},
         {"_ws.col.Info=CAN1 ext 0x18FEF100 [8] 01 02 03 04 05 06 07 08", "ferrix.can.direction=1",
          "ferrix.can.channel=1", "ferrix.can.ext=1", "ferrix.can.remote=0", "ferrix.can.length=8",
          "ferrix.can.id=0x18fef100", "ferrix.can.data=01 02 03 04 05 06 07 08", "ferrix.can.unused=",
          "can.id=419361024", "can.flags.xtd=1", "can.len=8", "j1939.pgn=65265", "j1939.src_addr=0"}},
        // Wireshark's bit library gives signed results: bit 31 of the
        // identifier field must not make the identifier negative.
        {"extended data frame, bit 31 of the identifier field set",
         {Host, Can0, Hex("88 9ABCDEF0 0102030405060708")},
         {"_ws.col.Info=CAN0 ext 0x1ABCDEF0 [8] 01 02 03 04 05 06 07 08", "ferrix.can.id=0x1abcdef0",
          "ferrix.can.id_field=0x9abcdef0", "can.id=448585456", "can.flags.xtd=1"}},
        {"standard remote frame, identifier field all ones",
         {Host, Can1, Hex("42 FFFFFFFF AABB000000000000")},
         {"_ws.col.Info=CAN1 std 0x7FF remote [2]", "ferrix.can.ext=0", "ferrix.can.remote=1",
          "ferrix.can.length=2", "ferrix.can.id=0x000007ff", "ferrix.can.id_field=0xffffffff",
          "ferrix.can.data=", "ferrix.can.unused=aa bb 00 00 00 00 00 00", "can.id=2047", "can.flags.rtr=1",
          "can.len=2"}},
        {"extended remote frame of length 0",
         {Can0, Host, Hex("C0 FFFFFFFF 0000000000000000")},
         {"_ws.col.Info=CAN0 ext 0x1FFFFFFF remote [0]", "ferrix.can.ext=1", "ferrix.can.remote=1",
          "ferrix.can.id=0x1fffffff", "ferrix.can.id_field=0xffffffff", "can.id=536870911", "can.flags.xtd=1", "can.flags.rtr=1"}},
        {"data frame of length 0",
         {Can0, Host, Hex("00 000007A0 0000000000000000")},
         {"_ws.col.Info=CAN0 std 0x7A0 [0]", "ferrix.can.length=0", "ferrix.can.data=",
          "ferrix.can.unused=00 00 00 00 00 00 00 00", "can.len=0"}},
        // Wireshark's AUTOSAR NM dissector takes frames of identifier 0 and
        // fails on one without data.
        {"a failure above CAN leaves the record named",
         {Can0, Host, Hex("00 00000000 0000000000000000 01 00000123 0100000000000000")},
         {"_ws.col.Info=CAN0 2 records", "ferrix.can.id=0x00000000,0x00000123", "can.id=0,291",
          "_ws.expert.message=Malformed Packet (Exception occurred)"}},
        // AUTOSAR NM takes a frame of identifier 0 with data, writes the
        // Info column and fences it.
        {"the Info column names the datagram alone",
         {Can0, Host, Hex("02 00000000 0102000000000000")},
         {"_ws.col.Info=CAN0 std 0x000 [2] 01 02", "frame.protocols=raw:ip:udp:ferrix:can:autosar-nm"}},
        {"bits 5 and 4 are not read",
         {Can0, Host, Hex("33 00000456 0102030000000000")},
         {"_ws.col.Info=CAN0 std 0x456 [3] 01 02 03", "ferrix.can.unused_bits=0x03", "ferrix.can.length=3",
          "ferrix.can.ext=0", "ferrix.can.remote=0"}},
        {"length 15 is read as 8",
         {Host, Can0, Hex("0F 00000001 0102030405060708")},
         {"_ws.col.Info=CAN0 std 0x001 [15] 01 02 03 04 05 06 07 08", "ferrix.can.length=15",
          "ferrix.can.data=01 02 03 04 05 06 07 08", "can.len=8",
          "_ws.expert.message=Data length 15 above 8: read as 8"}},
        {"extended frame of length 9",
         {Can1, Host, Hex("89 00000ABC 1112131415161718")},
         {"_ws.col.Info=CAN1 ext 0x00000ABC [9] 11 12 13 14 15 16 17 18", "ferrix.can.length=9",
          "can.len=8", "_ws.expert.message=Data length 9 above 8: read as 8"}},
        {"three records",
         {Can0, Host,
          Hex("01 00000100 1100000000000000 82 00000200 2122000000000000 43 00000300 0000000000000000")},
         {"_ws.col.Info=CAN0 3 records", "ferrix.can.count=3", "ferrix.can.channel=0,0,0",
          "ferrix.can.ext=0,1,0", "ferrix.can.remote=0,0,1", "ferrix.can.length=1,2,3",
          "ferrix.can.id=0x00000100,0x00000200,0x00000300", "ferrix.can.data=11,21 22", "can.id=256,512,768"}},
        {"1000 records are a whole run",
         {Can0, Host, Std123.repeated(1000)},
         {"_ws.col.Info=CAN0 1000 records", "ferrix.can.count=1000", "ferrix.can.id#=1000", "can.id#=100"}},
        {"1001 records are too many",
         {Can0, Host, Std123.repeated(1001)},
         {"_ws.col.Info=CAN0 1001 records", "ferrix.can.count=1001", "ferrix.can.id#=1001", BadRun(13013)}},
        {"a byte after a record",
         {Can0, Host, Std123 + Hex("FF")},
         {"_ws.col.Info=CAN0 1 record and 1 byte", "ferrix.can.count=1", "ferrix.can.id=0x00000123",
          "ferrix.can.trailing=ff", BadRun(14)}},
        {"a byte short of a record",
         {Can1, Host, Std123.left(12)},
         {"_ws.col.Info=CAN1 0 records and 12 bytes", "ferrix.can.count=0", "ferrix.can.id#=0",
          "ferrix.can.trailing=03 00 00 01 23 0a 0b 0c 00 00 00 00", BadRun(12)}},
        {"empty datagram from CAN0",
         {Can0, Host, {}},
         {"_ws.col.Info=CAN0 0 records", "ferrix.can.direction=1", "ferrix.can.count=0", BadRun(0)}},
        // A capture cut by its snap length holds fewer bytes than the
        // datagram had: not a fault of the datagram.
        {"a run cut by the snap length",
         {Can0, Host, Std123.repeated(3), 20},
         {"_ws.col.Info=CAN0 3 records [Packet size limited during capture]", "ferrix.can.count=3",
          "ferrix.can.id=0x00000123", "ferrix.not_captured=19", "can.id=291"}},
        {"a record cut by the snap length",
         {Can1, Host, Std123, 5},
         {"_ws.col.Info=CAN1 1 record [Packet size limited during capture]", "ferrix.can.count=1",
          "ferrix.can.id=", "ferrix.not_captured=8"}},
        {"a byte after a record, cut by the snap length",
         {Can0, Host, Std123 + Hex("FF"), 13},
         {"_ws.col.Info=CAN0 1 record and 1 byte [Packet size limited during capture]",
          "ferrix.can.id=0x00000123", "ferrix.can.trailing=", "ferrix.not_captured=1", BadRun(14)}},
        {"host port alone: no channel",
         {Host, 6000, Std123},
         {"_ws.col.Info=CAN? std 0x123 [3] 0A 0B 0C", "ferrix.can.channel=", "ferrix.can.direction=",
          "ferrix.can.id=0x00000123"}},
        {"other ports are left alone",
         {5000, 5001, Std123},
         {"frame.protocols=raw:ip:udp:data", "ferrix.can.count="}},
    };
}

// Every field a value of its own, so that a field read from the wrong place
// shows.
protocol::TGatewayConfig EveryFieldSet()
{
    protocol::TGatewayConfig c;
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

QString Malformed(const QString &why) { return QStringLiteral("_ws.expert.message=") + why; }

std::vector<Case> ConfigCases()
{
    const QString notACommand = QStringLiteral("%1 bytes: neither a read request (CC DD) nor a write (AA BB and 44 bytes)");
    const QByteArray reply = testsupport::ReplyBytes();
    return {
        {"read request",
         {Host, Config, Hex("CCDD")},
         {"_ws.col.Info=Config Read request", "ferrix.config.command=0xccdd", "ferrix.config.host_ip="}},
        {"write",
         {Host, Config, testsupport::WriteBytes(EveryFieldSet())},
         {"_ws.col.Info=Config Write: host 10.1.2.3:4660, gateway 10.4.5.6:43981",
          "ferrix.config.command=0xaabb", "ferrix.config.host_ip=10.1.2.3", "ferrix.config.host_port=4660",
          "ferrix.config.dev_ip=10.4.5.6", "ferrix.config.dev_netmask=255.255.0.0",
          "ferrix.config.dev_router=10.4.0.1", "ferrix.config.dev_port=43981",
          "ferrix.config.can0.acc_code=0x11223344", "ferrix.config.can0.acc_mask=0x55667788",
          "ferrix.config.can0.filter_mode=1", "ferrix.config.can0.btr0=0x03", "ferrix.config.can0.btr1=0x1c",
          "ferrix.config.can0.bitrate=125000", "ferrix.config.can0.self_txrx=1",
          "ferrix.config.can1.acc_code=0xc6d78880", "ferrix.config.can1.acc_mask=0x00000007",
          "ferrix.config.can1.filter_mode=0", "ferrix.config.can1.btr0=0x81", "ferrix.config.can1.sjw=2",
          "ferrix.config.can1.brp=1", "ferrix.config.can1.btr1=0x2f", "ferrix.config.can1.sam=0",
          "ferrix.config.can1.tseg2=2", "ferrix.config.can1.tseg1=15", "ferrix.config.can1.bitrate=200000",
          "ferrix.config.can1.self_txrx=0", "ferrix.config.mac="}},
        {"reply",
         {Config, Host, reply},
         {"_ws.col.Info=Config Reply: host 192.168.0.55:4800, gateway 192.168.0.101:4000, MAC 02:1a:2b:3c:4d:5e",
          "ferrix.config.command=", "ferrix.config.host_ip=192.168.0.55", "ferrix.config.dev_netmask=255.255.255.0",
          "ferrix.config.dev_router=192.168.0.1", "ferrix.config.dev_port=4000",
          "ferrix.config.can0.acc_mask=0xffffffff", "ferrix.config.can0.bitrate=1000000",
          "ferrix.config.can1.filter_mode=0", "ferrix.config.can1.self_txrx=0",
          "ferrix.config.mac=02:1a:2b:3c:4d:5e", "ferrix.config.trailing="}},
        {"write cut by the snap length",
         {Host, Config, testsupport::WriteBytes(), 10},
         {"_ws.col.Info=Config Write [Packet size limited during capture]", "ferrix.config.command=0xaabb",
          "ferrix.config.host_ip=", "ferrix.not_captured=36"}},
        {"read request cut by the snap length",
         {Host, Config, Hex("CCDD"), 1},
         {"_ws.col.Info=Config 2 bytes [Packet size limited during capture]", "ferrix.config.command=",
          "ferrix.not_captured=1"}},
        {"reply cut by the snap length",
         {Config, Host, reply, 47},
         {"_ws.col.Info=Config Reply [Packet size limited during capture]", "ferrix.config.host_ip=",
          "ferrix.config.mac=", "ferrix.not_captured=3"}},
        {"reply cut inside bytes after the MAC address",
         {Config, Host, reply + "0123456789", 53},
         {"_ws.col.Info=Config Reply: host 192.168.0.55:4800, gateway 192.168.0.101:4000, MAC 02:1a:2b:3c:4d:5e "
          "[Packet size limited during capture]",
          "ferrix.config.mac=02:1a:2b:3c:4d:5e", "ferrix.config.trailing=30 31 32", "ferrix.not_captured=7"}},
        {"reply with bytes after the MAC address",
         {Config, Host, reply + "0123456789"},
         {"ferrix.config.mac=02:1a:2b:3c:4d:5e", "ferrix.config.trailing=30 31 32 33 34 35 36 37 38 39"}},
        {"read request with a byte more",
         {Host, Config, Hex("CCDD00")},
         {"_ws.col.Info=Config Malformed (3 bytes)", "ferrix.config.command=", "ferrix.config.payload=cc dd 00",
          Malformed(notACommand.arg(3))}},
        {"write a byte short",
         {Host, Config, testsupport::WriteBytes().left(45)},
         {"_ws.col.Info=Config Malformed (45 bytes)", "ferrix.config.host_ip=", Malformed(notACommand.arg(45))}},
        {"write marker alone",
         {Host, Config, Hex("AABB")},
         {"_ws.col.Info=Config Malformed (2 bytes)", Malformed(notACommand.arg(2))}},
        {"unknown command",
         {Host, Config, Hex("1234")},
         {"ferrix.config.payload=12 34", Malformed(notACommand.arg(2))}},
        {"empty datagram to the configuration port",
         {Host, Config, {}},
         {"_ws.col.Info=Config Malformed (0 bytes)", Malformed(notACommand.arg(0))}},
        {"reply a byte short",
         {Config, Host, reply.left(49)},
         {"_ws.col.Info=Config Malformed (49 bytes)", "ferrix.config.mac=",
          Malformed(QStringLiteral("49 bytes: a reply holds the 44-byte record and a MAC address"))}},
    };
}

// The bit rate and the register fields of BTR0 and BTR1 as the software
// gateway times its bus.
std::vector<Case> BitRateCases()
{
    static const std::pair<std::uint8_t, std::uint8_t> registers[] = {
        {0x00, 0x14}, {0x00, 0x1C}, {0x01, 0x1C}, {0x03, 0x1C}, {0xC9, 0xA7}, {0x3F, 0x7F}, {0x00, 0x00}};
    std::vector<Case> cases;
    for (const auto &[btr0, btr1] : registers) {
        const protocol::BitTiming timing{btr0, btr1};
        protocol::TGatewayConfig config = protocol::DefaultConfig();
        config.Can0.Btr0 = btr0;
        config.Can0.Btr1 = btr1;
        cases.push_back({QStringLiteral("bit rate of BTR0 %1, BTR1 %2")
                             .arg(btr0, 2, 16, QLatin1Char('0'))
                             .arg(btr1, 2, 16, QLatin1Char('0'))
                             .toLatin1(),
                         {Host, Config, testsupport::WriteBytes(config)},
                         {QStringLiteral("ferrix.config.can0.bitrate=%1").arg(qRound64(timing.BitRate())),
                          QStringLiteral("ferrix.config.can0.brp=%1").arg(timing.Prescaler() - 1),
                          QStringLiteral("ferrix.config.can0.tseg1=%1").arg(timing.Tseg1() - 1),
                          QStringLiteral("ferrix.config.can0.tseg2=%1").arg(timing.Tseg2() - 1),
                          QStringLiteral("ferrix.config.can1.bitrate=1000000")}});
    }
    return cases;
}

const std::vector<Case> &Cases()
{
    static const std::vector<Case> cases = [] {
        std::vector<Case> all = CanCases();
        for (auto more : {ConfigCases(), BitRateCases()})
            all.insert(all.end(), more.begin(), more.end());
        for (Case &c : all)
            if (c.expected.filter(QStringLiteral("_ws.expert.message=")).isEmpty())
                c.expected << QStringLiteral("_ws.expert.message=");
        return all;
    }();
    return cases;
}

QString FieldOf(const QString &expectation)
{
    QString field = expectation.section(QLatin1Char('='), 0, 0);
    if (field.endsWith(QLatin1Char('#')))
        field.chop(1);
    return field;
}

} // namespace

class TestDissector : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void datagram_data();
    void datagram();

private:
    QStringList fields;
    QList<QStringList> rows;
};

// One tshark run for every case; J1939 is chosen as the protocol above CAN,
// to show that CAN-level dissectors follow.
void TestDissector::initTestCase()
{
    QList<Datagram> datagrams;
    for (const Case &c : Cases()) {
        datagrams << c.datagram;
        for (const QString &expectation : c.expected)
            fields << FieldOf(expectation);
    }
    fields.removeDuplicates();
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("crafted.pcap"));
    QVERIFY(wiresharktest::WriteCapture(capture, datagrams));
    wiresharktest::Tshark tshark(wiresharktest::Tshark::ScriptOption);
    rows = tshark.Fields(capture, fields, {QStringLiteral("-d"), QStringLiteral("can.subdissector,j1939")});
    QVERIFY2(!rows.isEmpty(), qPrintable(tshark.Failure()));
    QCOMPARE(rows.size(), qsizetype(Cases().size()));
}

void TestDissector::datagram_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < Cases().size(); ++i)
        QTest::newRow(Cases()[i].name.constData()) << int(i);
}

void TestDissector::datagram()
{
    QFETCH(int, index);
    const QStringList &row = rows.at(index);
    for (const QString &expectation : Cases()[std::size_t(index)].expected) {
        const QString field = FieldOf(expectation);
        const QString cell = row.value(int(fields.indexOf(field)));
        if (expectation.section(QLatin1Char('='), 0, 0).endsWith(QLatin1Char('#'))) {
            const qsizetype count = cell.isEmpty() ? 0 : cell.split(QLatin1Char(',')).size();
            QCOMPARE(QStringLiteral("%1#=%2").arg(field).arg(count), expectation);
        } else {
            QCOMPARE(field + QLatin1Char('=') + cell, expectation);
        }
    }
}

QTEST_GUILESS_MAIN(TestDissector)
#include "tst_dissector.moc"
