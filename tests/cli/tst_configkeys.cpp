// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's record as key=value settings: every key shown, every key
// taken, and every refusal named by key and value.
#include "ConfigKeys.h"
#include "Errors.h"
#include "ConfigRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using protocol::TConfigReply;
using protocol::TGatewayConfig;

namespace {

// Every field different from the defaults and from the others.
TConfigReply DistinctReply()
{
    TConfigReply reply;
    TGatewayConfig &record = reply.Config;
    record.HostIP = {10, 1, 2, 3};
    record.HostUdpPort = 4801;
    record.DevIP = {10, 1, 2, 4};
    record.DevNetMask = {255, 255, 0, 0};
    record.DevRouterIP = {10, 1, 0, 1};
    record.DevUdpPort = 4100;
    record.Can0 = {0x12345678, 0x9ABCDEF0, 1, 0x03, 0x1C, 1};
    record.Can1 = {0x80000001, 0x0000000F, 0, 0xBF, 0xFF, 0};
    reply.Mac = testsupport::GatewayMac;
    return reply;
}

const QStringList DistinctLines{
    "host_ip=10.1.2.3",          "host_port=4801",          "device_ip=10.1.2.4",
    "subnet_mask=255.255.0.0",   "router_ip=10.1.0.1",      "device_port=4100",
    "can0.acc_code=0x12345678",  "can0.acc_mask=0x9ABCDEF0", "can0.filter_mode=dual",
    "can0.btr0=0x03",            "can0.btr1=0x1C",          "can0.self_rx=on",
    "can1.acc_code=0x80000001",  "can1.acc_mask=0x0000000F", "can1.filter_mode=single",
    "can1.btr0=0xBF",            "can1.btr1=0xFF",          "can1.self_rx=off",
    "mac=02:1A:2B:3C:4D:5E",
};

// The error of adding the assignments in order, empty when all are taken.
QString AddAll(cli::ConfigEdit &edit, const QStringList &assignments)
{
    try {
        for (const QString &assignment : assignments)
            edit.Add(assignment);
    } catch (const cli::UsageError &error) {
        return error.Message;
    }
    return {};
}

// The error of loading text as a file named source into edit, empty when
// it is taken.
QString Load(cli::ConfigEdit &edit, const QString &text, const QString &source)
{
    try {
        edit = cli::ParseConfigText(text, source);
    } catch (const cli::RunError &error) {
        return error.Message;
    }
    return {};
}

} // namespace

class TestConfigKeys : public QObject {
    Q_OBJECT
private slots:
    void everyFieldShown();
    void assignmentSetsItsBytesOnly_data();
    void assignmentSetsItsBytesOnly();
    void refusedAssignment_data();
    void refusedAssignment();
    void fieldSetOnce_data();
    void fieldSetOnce();
    void shownSettingsLoadBack();
    void meaninglessBytesShownButRefused();
    void fileLinesNamed_data();
    void fileLinesNamed();
    void json();
    void changesNameKeyOldAndNew();
    void fieldsNoGatewayHolds_data();
    void fieldsNoGatewayHolds();
};

void TestConfigKeys::everyFieldShown()
{
    QCOMPARE(cli::ConfigLines(DistinctReply()), DistinctLines);
}

// On the defaults' bytes, an assignment leaves all but its own bytes as
// they were.
void TestConfigKeys::assignmentSetsItsBytesOnly_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("host_ip") << "host_ip=10.1.2.3" << 0 << QByteArray::fromHex("0A010203");
    QTest::newRow("host_ip all ones") << "host_ip=255.255.255.255" << 0 << QByteArray::fromHex("FFFFFFFF");
    QTest::newRow("host_ip zeros") << "host_ip=0.0.0.0" << 0 << QByteArray::fromHex("00000000");
    QTest::newRow("host_port 1") << "host_port=1" << 4 << QByteArray::fromHex("0001");
    QTest::newRow("host_port 65535") << "host_port=65535" << 4 << QByteArray::fromHex("FFFF");
    QTest::newRow("device_ip") << "device_ip=127.0.0.1" << 6 << QByteArray::fromHex("7F000001");
    QTest::newRow("subnet_mask") << "subnet_mask=255.255.0.0" << 10 << QByteArray::fromHex("FFFF0000");
    QTest::newRow("router_ip") << "router_ip=192.168.1.254" << 14 << QByteArray::fromHex("C0A801FE");
    QTest::newRow("device_port") << "device_port=4100" << 18 << QByteArray::fromHex("1004");
    QTest::newRow("device_port 65534") << "device_port=65534" << 18 << QByteArray::fromHex("FFFE");
    QTest::newRow("device_port 2998") << "device_port=2998" << 18 << QByteArray::fromHex("0BB6");
    QTest::newRow("device_port 3001") << "device_port=3001" << 18 << QByteArray::fromHex("0BB9");
    QTest::newRow("can0.acc_code") << "can0.acc_code=0x12345678" << 20 << QByteArray::fromHex("12345678");
    QTest::newRow("can0.acc_code bare, lower case") << "can0.acc_code=1fffffff" << 20
                                                    << QByteArray::fromHex("1FFFFFFF");
    QTest::newRow("can0.acc_code 0X0") << "can0.acc_code=0X0" << 20 << QByteArray::fromHex("00000000");
    QTest::newRow("can0.acc_mask") << "can0.acc_mask=7" << 24 << QByteArray::fromHex("00000007");
    QTest::newRow("can0.filter_mode") << "can0.filter_mode=dual" << 28 << QByteArray::fromHex("01");
    QTest::newRow("can0.btr0") << "can0.btr0=0x3" << 29 << QByteArray::fromHex("03");
    QTest::newRow("can0.btr1") << "can0.btr1=1C" << 30 << QByteArray::fromHex("1C");
    QTest::newRow("can0.self_rx") << "can0.self_rx=on" << 31 << QByteArray::fromHex("01");
    QTest::newRow("can1.acc_code") << "can1.acc_code=0x80000001" << 32 << QByteArray::fromHex("80000001");
    QTest::newRow("can1.acc_mask") << "can1.acc_mask=0x0" << 36 << QByteArray::fromHex("00000000");
    QTest::newRow("can1.filter_mode") << "can1.filter_mode=dual" << 40 << QByteArray::fromHex("01");
    QTest::newRow("can1.filter_mode single") << "can1.filter_mode=single" << 40 << QByteArray::fromHex("00");
    QTest::newRow("can1.btr0") << "can1.btr0=0xBF" << 41 << QByteArray::fromHex("BF");
    QTest::newRow("can1.btr1") << "can1.btr1=0xff" << 42 << QByteArray::fromHex("FF");
    QTest::newRow("can1.self_rx") << "can1.self_rx=on" << 43 << QByteArray::fromHex("01");
    QTest::newRow("can1.self_rx off") << "can1.self_rx=off" << 43 << QByteArray::fromHex("00");
    QTest::newRow("can0.bitrate 500000") << "can0.bitrate=500000" << 29 << QByteArray::fromHex("001C");
    QTest::newRow("can0.bitrate 1000000") << "can0.bitrate=1000000" << 29 << QByteArray::fromHex("0014");
    QTest::newRow("can1.bitrate 125000") << "can1.bitrate=125000" << 41 << QByteArray::fromHex("031C");
    QTest::newRow("can1.bitrate 5000") << "can1.bitrate=5000" << 41 << QByteArray::fromHex("BFFF");
    QTest::newRow("can0.bitrate 40000, not customary") << "can0.bitrate=40000" << 29
                                                       << QByteArray::fromHex("077F");
    QTest::newRow("blanks around key and value") << "  can0.btr0 = 0x03 " << 29 << QByteArray::fromHex("03");
}

void TestConfigKeys::assignmentSetsItsBytesOnly()
{
    QFETCH(QString, assignment);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    cli::ConfigEdit edit;
    QCOMPARE(AddAll(edit, {assignment}), QString());
    TGatewayConfig record = protocol::DefaultConfig();
    edit.ApplyTo(record);
    QByteArray expected = testsupport::RecordBytes();
    expected.replace(offset, bytes.size(), bytes);
    QCOMPARE(testsupport::RecordBytes(record).toHex(' '), expected.toHex(' '));
}

void TestConfigKeys::refusedAssignment_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("error");
    const QString address = QStringLiteral(": not an IPv4 address (four numbers 0 to 255 joined by dots)");
    const QString port = QStringLiteral(": not a port number (1 to 65535)");
    const QString devicePort = QStringLiteral(": not a port number for CAN0 (1 to 65534; CAN1 takes the next)");
    const QString clash = QStringLiteral(": CAN0 or CAN1 would take the configuration port 3000");
    const QString hex32 = QStringLiteral(": not a 32-bit value (one to eight hexadecimal digits)");
    const QString reg = QStringLiteral(": not a register value (one or two hexadecimal digits)");
    const QString rate = QStringLiteral(": not a bit rate (1 to 1000000 bit/s, in decimal)");
    const QString inexact = QStringLiteral(": no BTR0/BTR1 setting of a 16 MHz controller makes this rate exactly");
    const struct {
        const char *assignment;
        QString reason;
    } rows[] = {
        {"host_ip", ": not KEY=VALUE"},
        {"can2.btr0=0x00", ": unknown key"},
        {"HOST_IP=1.2.3.4", ": unknown key"},
        {"=4800", ": unknown key"},
        {"can0.bitrate=", rate},
        {"host_ip=256.0.0.1", address},
        {"host_ip=1.2.3", address},
        {"host_ip=1.2.3.4.5", address},
        {"host_ip=01.2.3.4", address},
        {"host_ip=", address},
        {"host_ip=localhost", address},
        {"device_ip=1.2.3.-4", address},
        {"subnet_mask=255.255.255.0/24", address},
        {"router_ip=1..2.3", address},
        {"host_port=0", port},
        {"host_port=65536", port},
        {"host_port=-1", port},
        {"host_port=+80", port},
        {"host_port=0x10", port},
        {"host_port=99999999999", port},
        {"device_port=0", devicePort},
        {"device_port=65535", devicePort},
        {"device_port=2999", clash},
        {"device_port=3000", clash},
        {"can0.acc_code=123456789", hex32},
        {"can0.acc_code=0x", hex32},
        {"can0.acc_mask=0xG", hex32},
        {"can1.acc_code=-1", hex32},
        {"can1.acc_mask=0x 12", hex32},
        {"can0.btr0=0x100", reg},
        {"can0.btr0=", reg},
        {"can1.btr1=1 C", reg},
        {"can0.filter_mode=2", ": not single or dual"},
        {"can1.filter_mode=Dual", ": not single or dual"},
        {"can0.self_rx=1", ": not on or off"},
        {"can1.self_rx=", ": not on or off"},
        {"can0.bitrate=123456", inexact},
        {"can1.bitrate=0", rate},
        {"can0.bitrate=2000000", rate},
        {"can0.bitrate=500k", rate},
        {"mac=02:1A:2B:3C:4D", ": not a MAC address (six hexadecimal bytes joined by colons)"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.assignment) << QString::fromUtf8(row.assignment)
                                      << QString::fromUtf8(row.assignment) + row.reason;
}

void TestConfigKeys::refusedAssignment()
{
    QFETCH(QString, assignment);
    QFETCH(QString, error);
    cli::ConfigEdit edit;
    QCOMPARE(AddAll(edit, {assignment}), error);
    QVERIFY(edit.IsEmpty());
}

void TestConfigKeys::fieldSetOnce_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QString>("error");
    QTest::newRow("same key twice") << QStringList{"can0.btr0=0x01", "can0.btr0=0x02"}
                                    << "can0.btr0=0x02: can0.btr0 is set already by can0.btr0=0x01";
    QTest::newRow("register after bit rate") << QStringList{"can0.bitrate=500000", "can0.btr1=0x14"}
                                             << "can0.btr1=0x14: can0.btr1 is set already by can0.bitrate=500000";
    QTest::newRow("bit rate after register") << QStringList{"can0.btr0=0x00", "can0.bitrate=500000"}
                                             << "can0.bitrate=500000: can0.btr0 is set already by can0.btr0=0x00";
    QTest::newRow("bit rate twice") << QStringList{"can1.bitrate=500000", "can1.bitrate=250000"}
                                    << "can1.bitrate=250000: can1.btr0 is set already by can1.bitrate=500000";
    QTest::newRow("mac twice") << QStringList{"mac=02:1A:2B:3C:4D:5E", "mac=02-1A-2B-3C-4D-5F"}
                               << "mac=02-1A-2B-3C-4D-5F: mac is set already by mac=02:1A:2B:3C:4D:5E";
    QTest::newRow("each channel its own rate") << QStringList{"can0.bitrate=500000", "can1.bitrate=500000"}
                                               << QString();
    QTest::newRow("bit rate beside other channel keys")
        << QStringList{"can0.bitrate=500000", "can0.self_rx=on", "can0.filter_mode=dual", "can1.btr0=0x01"}
        << QString();
}

void TestConfigKeys::fieldSetOnce()
{
    QFETCH(QStringList, assignments);
    QFETCH(QString, error);
    cli::ConfigEdit edit;
    QCOMPARE(AddAll(edit, assignments), error);
}

// What show prints, loaded onto any record, gives the shown record back.
void TestConfigKeys::shownSettingsLoadBack()
{
    const TConfigReply shown = DistinctReply();
    cli::ConfigEdit edit;
    QCOMPARE(Load(edit, cli::ConfigLines(shown).join(QLatin1Char('\n')), QStringLiteral("backup")), QString());
    TGatewayConfig record = protocol::DefaultConfig();
    edit.ApplyTo(record);
    QCOMPARE(testsupport::RecordBytes(record).toHex(' '), testsupport::RecordBytes(shown.Config).toHex(' '));
    QVERIFY(edit.Mac());
    QVERIFY(*edit.Mac() == testsupport::GatewayMac);
    QCOMPARE(edit.MacAssignment(), QStringLiteral("mac=02:1A:2B:3C:4D:5E"));
}

// A filter mode or switch byte the gateway gives no meaning is shown as the
// number it is, and a file holding it is refused at that line.
void TestConfigKeys::meaninglessBytesShownButRefused()
{
    TConfigReply reply = DistinctReply();
    reply.Config.Can0.FilterMode = 0xFF;
    reply.Config.Can1.SelfTxRx = 2;
    const QStringList lines = cli::ConfigLines(reply);
    QCOMPARE(lines[8], QStringLiteral("can0.filter_mode=255"));
    QCOMPARE(lines[17], QStringLiteral("can1.self_rx=2"));
    cli::ConfigEdit edit;
    QCOMPARE(Load(edit, lines.join(QLatin1Char('\n')), QStringLiteral("backup")),
             QStringLiteral("backup:9: can0.filter_mode=255: not single or dual"));
}

void TestConfigKeys::fileLinesNamed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("comments and blank lines")
        << "# saved\n\n   \nhost_port=4801\n# can0.btr0=0x100\ncan0.btr0=0x100\n"
        << "gw.conf:6: can0.btr0=0x100: not a register value (one or two hexadecimal digits)";
    QTest::newRow("CR LF lines") << "host_port=4801\r\ncan0.btr0=0x01\r\ncan0.btr0=0x02\r\n"
                                 << "gw.conf:3: can0.btr0=0x02: can0.btr0 is set already by can0.btr0=0x01";
    QTest::newRow("a line that is no assignment") << "host_port=4801\nhost_port\n"
                                                  << "gw.conf:2: host_port: not KEY=VALUE";
    QTest::newRow("last line without a newline") << "can1.self_rx=on\ncan1.self_rx=yes"
                                                  << "gw.conf:2: can1.self_rx=yes: not on or off";
    QTest::newRow("a line of a million characters")
        << "host_port=4801\n" + QString(1000000, QLatin1Char('x')) << "gw.conf:2: " + QString(60, QLatin1Char('x'))
        + "... (1000000 characters): not KEY=VALUE";
    QTest::newRow("a long value") << "can0.btr0=" + QString(100, QLatin1Char('1'))
                                  << "gw.conf:1: can0.btr0=" + QString(50, QLatin1Char('1'))
        + "... (110 characters): not a register value (one or two hexadecimal digits)";
    QTest::newRow("binary data") << QString::fromUtf8(QByteArray("\x7F" "ELF\x02\x01\x01\0\0\xFF\x1B[2J=x", 16))
                                 << "gw.conf:1: ?ELF???????[2J=x: unknown key";
}

void TestConfigKeys::fileLinesNamed()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    cli::ConfigEdit edit;
    QCOMPARE(Load(edit, text, QStringLiteral("gw.conf")), error);
}

void TestConfigKeys::json()
{
    const QJsonObject settings = QJsonDocument::fromJson(cli::ConfigJson(DistinctReply())).object();
    QCOMPARE(settings.keys(), (QStringList{"can0", "can1", "device_ip", "device_port", "host_ip", "host_port",
                                           "mac", "router_ip", "subnet_mask"}));
    QCOMPARE(settings["host_ip"].toString(), QStringLiteral("10.1.2.3"));
    QCOMPARE(settings["host_port"].toInt(), 4801);
    QCOMPARE(settings["device_ip"].toString(), QStringLiteral("10.1.2.4"));
    QCOMPARE(settings["subnet_mask"].toString(), QStringLiteral("255.255.0.0"));
    QCOMPARE(settings["router_ip"].toString(), QStringLiteral("10.1.0.1"));
    QCOMPARE(settings["device_port"].toInt(), 4100);
    QCOMPARE(settings["mac"].toString(), QStringLiteral("02:1A:2B:3C:4D:5E"));
    const QJsonObject can0 = settings["can0"].toObject();
    const QJsonObject can1 = settings["can1"].toObject();
    QCOMPARE(can0.keys(), (QStringList{"acc_code", "acc_mask", "btr0", "btr1", "filter_mode", "self_rx"}));
    QCOMPARE(can0["acc_code"].toInteger(), qint64(0x12345678));
    QCOMPARE(can0["acc_mask"].toInteger(), qint64(0x9ABCDEF0));
    QCOMPARE(can0["filter_mode"].toString(), QStringLiteral("dual"));
    QCOMPARE(can0["btr0"].toInt(), 0x03);
    QCOMPARE(can0["btr1"].toInt(), 0x1C);
    QCOMPARE(can0["self_rx"].toBool(), true);
    QCOMPARE(can1["acc_code"].toInteger(), qint64(0x80000001));
    QCOMPARE(can1["filter_mode"].toString(), QStringLiteral("single"));
    QCOMPARE(can1["btr1"].toInt(), 0xFF);
    QCOMPARE(can1["self_rx"].toBool(), false);
}

void TestConfigKeys::changesNameKeyOldAndNew()
{
    const TGatewayConfig before = protocol::DefaultConfig();
    TGatewayConfig after = before;
    QCOMPARE(cli::ConfigChanges(before, after), QStringList());
    after.HostUdpPort = 4801;
    after.Can1.Btr1 = 0x1C;
    after.DevRouterIP = {192, 168, 0, 254};
    QCOMPARE(cli::ConfigChanges(before, after),
             (QStringList{"host_port: 4800 -> 4801", "router_ip: 192.168.0.1 -> 192.168.0.254",
                          "can1.btr1: 0x14 -> 0x1C"}));
}

// A reply whose bytes no gateway sends, by the fields that say so.
void TestConfigKeys::fieldsNoGatewayHolds_data()
{
    QTest::addColumn<QByteArray>("patch"); // offset:hex bytes, over DistinctReply's bytes
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("a gateway's") << QByteArray() << QStringList();
    QTest::newRow("mask and router all ones or zeros: a gateway's")
        << QByteArray("10:ffffffff,14:00000000") << QStringList();
    QTest::newRow("lowest and highest octets: a gateway's")
        << QByteArray("0:00000001,6:fffffffe") << QStringList();
    QTest::newRow("unicast MAC, locally administered: a gateway's") << QByteArray("44:02") << QStringList();
    QTest::newRow("filter mode 2") << QByteArray("28:02") << QStringList{"can0.filter_mode=2 (not single or dual)"};
    QTest::newRow("self_rx 2") << QByteArray("43:02") << QStringList{"can1.self_rx=2 (not on or off)"};
    QTest::newRow("host_ip zero") << QByteArray("0:00000000") << QStringList{"host_ip=0.0.0.0 (no address)"};
    QTest::newRow("device_ip broadcast")
        << QByteArray("6:ffffffff") << QStringList{"device_ip=255.255.255.255 (the broadcast address)"};
    QTest::newRow("multicast MAC")
        << QByteArray("44:01005e000001") << QStringList{"mac=01:00:5E:00:00:01 (a multicast address)"};
    QTest::newRow("50 bytes of 0xFF")
        << QByteArray("0:" + QByteArray(50, '\xFF').toHex())
        << QStringList{"host_ip=255.255.255.255 (the broadcast address)",
                       "device_ip=255.255.255.255 (the broadcast address)",
                       "can0.filter_mode=255 (not single or dual)",
                       "can0.self_rx=255 (not on or off)",
                       "can1.filter_mode=255 (not single or dual)",
                       "can1.self_rx=255 (not on or off)",
                       "mac=FF:FF:FF:FF:FF:FF (a multicast address)"};
}

void TestConfigKeys::fieldsNoGatewayHolds()
{
    QFETCH(QByteArray, patch);
    QFETCH(QStringList, fields);
    QByteArray bytes = protocol::ReplyDatagram(DistinctReply());
    for (const QByteArray &change : patch.split(',')) {
        if (change.isEmpty())
            continue;
        const QByteArray replacement = QByteArray::fromHex(change.mid(change.indexOf(':') + 1));
        bytes.replace(change.left(change.indexOf(':')).toInt(), replacement.size(), replacement);
    }
    const std::optional<TConfigReply> reply = protocol::ParseReply(bytes.constData(), int(bytes.size()));
    QVERIFY(reply);
    QCOMPARE(cli::FieldsNoGatewayHolds(*reply), fields);
}

QTEST_GUILESS_MAIN(TestConfigKeys)
#include "tst_configkeys.moc"
