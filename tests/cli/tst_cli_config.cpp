// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-cli config against a real corvane-gateway on loopback, and against
// a recording peer where nothing may be sent or nothing answers.
#include "CliRun.h"
#include "ConfigRecords.h"
#include "FileSizeLimit.h"
#include "GatewayProcess.h"
#include "Ports.h"
#include "UdpPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using clitest::CliResult;
using clitest::Lines;
using clitest::RunCli;
using clitest::StateBytes;
using gatewaytest::GatewayProcess;
using protocol::TGatewayConfig;

namespace {

const QByteArray ReadRequest("\xCC\xDD", 2);

// config with the options that point it at a configuration port on
// loopback, from a free host port, then the action and its arguments.
QStringList Config(quint16 configPort, const QStringList &action, quint16 hostPort = 0)
{
    return QStringList{QStringLiteral("config"), QStringLiteral("-a"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--config-port"), QString::number(configPort), QStringLiteral("-P"),
                       QString::number(hostPort ? hostPort : testsupport::FreeUdpPort())}
        + action;
}

// A record as a gateway may hold it, some of it beyond what a window would
// write: an unusual mask and router, a switch byte of 5, no filter mode.
TGatewayConfig Reported()
{
    TGatewayConfig record = protocol::DefaultConfig();
    record.DevNetMask = {255, 0, 0, 0};
    record.DevRouterIP = {10, 9, 8, 7};
    record.Can0.SelfTxRx = 5;
    record.Can1.FilterMode = 0xFF;
    record.Can1.AccCode = 0x80000001;
    return record;
}

// Every field something a command can set.
TGatewayConfig Distinct()
{
    TGatewayConfig record = protocol::DefaultConfig();
    record.HostIP = {127, 0, 0, 1};
    record.DevNetMask = {255, 255, 0, 0};
    record.Can0 = {0x12345678, 0x9ABCDEF0, 1, 0x03, 0x1C, 1};
    record.Can1 = {0x80000001, 0x0000000F, 0, 0xBF, 0xFF, 0};
    return record;
}

bool Write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestCliConfig : public QObject {
    Q_OBJECT
private slots:
    void showPrintsTheGatewaysRecord();
    void setChangesOnlyTheNamedFields_data();
    void setChangesOnlyTheNamedFields();
    void saveAndLoadRestore();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void loadOntoAnotherGateway();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void noReply_data();
    void noReply();
    void junkReplyIsNoSettings_data();
    void junkReplyIsNoSettings();
    void hostPortTaken();
};

void TestCliConfig::showPrintsTheGatewaysRecord()
{
    GatewayProcess gateway(Distinct());
    QVERIFY(gateway.Start({"--mac", "02:1A:2B:3C:4D:5E"}));
    const QString port = QString::number(gateway.DevicePort());

    const CliResult lines = RunCli(Config(gateway.ConfigPort(), {"show"}));
    QCOMPARE(lines.errors, QString());
    QCOMPARE(lines.exitCode, 0);
    QCOMPARE(QString::fromUtf8(lines.output), QStringLiteral("host_ip=127.0.0.1\n"
                                                             "host_port=4800\n"
                                                             "device_ip=192.168.0.101\n"
                                                             "subnet_mask=255.255.0.0\n"
                                                             "router_ip=192.168.0.1\n"
                                                             "device_port=%1\n"
                                                             "can0.acc_code=0x12345678\n"
                                                             "can0.acc_mask=0x9ABCDEF0\n"
                                                             "can0.filter_mode=dual\n"
                                                             "can0.btr0=0x03\n"
                                                             "can0.btr1=0x1C\n"
                                                             "can0.self_rx=on\n"
                                                             "can1.acc_code=0x80000001\n"
                                                             "can1.acc_mask=0x0000000F\n"
                                                             "can1.filter_mode=single\n"
                                                             "can1.btr0=0xBF\n"
                                                             "can1.btr1=0xFF\n"
                                                             "can1.self_rx=off\n"
                                                             "mac=02:1A:2B:3C:4D:5E\n")
                                                  .arg(port));

    const CliResult json = RunCli(Config(gateway.ConfigPort(), {"show", "--json"}));
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(QString::fromUtf8(json.output), QStringLiteral("{\n"
                                                            "    \"can0\": {\n"
                                                            "        \"acc_code\": 305419896,\n"
                                                            "        \"acc_mask\": 2596069104,\n"
                                                            "        \"btr0\": 3,\n"
                                                            "        \"btr1\": 28,\n"
                                                            "        \"filter_mode\": \"dual\",\n"
                                                            "        \"self_rx\": true\n"
                                                            "    },\n"
                                                            "    \"can1\": {\n"
                                                            "        \"acc_code\": 2147483649,\n"
                                                            "        \"acc_mask\": 15,\n"
                                                            "        \"btr0\": 191,\n"
                                                            "        \"btr1\": 255,\n"
                                                            "        \"filter_mode\": \"single\",\n"
                                                            "        \"self_rx\": false\n"
                                                            "    },\n"
                                                            "    \"device_ip\": \"192.168.0.101\",\n"
                                                            "    \"device_port\": %1,\n"
                                                            "    \"host_ip\": \"127.0.0.1\",\n"
                                                            "    \"host_port\": 4800,\n"
                                                            "    \"mac\": \"02:1A:2B:3C:4D:5E\",\n"
                                                            "    \"router_ip\": \"192.168.0.1\",\n"
                                                            "    \"subnet_mask\": \"255.255.0.0\"\n"
                                                            "}\n")
                                                 .arg(port));
}

// The gateway's own record, bytes the window would never write back
// among them, changes only where the named keys are.
void TestCliConfig::setChangesOnlyTheNamedFields_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QString>("patch"); // OFFSET:HEX,... of the record
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("one register") << QStringList{"can0.btr1=0x1C"} << "30:1C"
                                  << QStringList{"can0.btr1: 0x14 -> 0x1C"};
    QTest::newRow("bit rate") << QStringList{"can1.bitrate=125000"} << "41:031C"
                              << QStringList{"can1.btr0: 0x00 -> 0x03", "can1.btr1: 0x14 -> 0x1C"};
    QTest::newRow("addresses and a switch")
        << QStringList{"subnet_mask=255.255.0.0", "can1.self_rx=on", "host_ip=127.0.0.2"}
        << "0:7F000002,10:FFFF0000,43:01"
        << QStringList{"host_ip: 192.168.0.55 -> 127.0.0.2", "subnet_mask: 255.0.0.0 -> 255.255.0.0",
                       "can1.self_rx: off -> on"};
    QTest::newRow("a byte without meaning set right") << QStringList{"can0.self_rx=off"} << "31:00"
                                                      << QStringList{"can0.self_rx: 5 -> off"};
    QTest::newRow("to what it holds already") << QStringList{"can1.acc_code=80000001"} << ""
                                              << QStringList{};
}

void TestCliConfig::setChangesOnlyTheNamedFields()
{
    QFETCH(QStringList, assignments);
    QFETCH(QString, patch);
    QFETCH(QStringList, printed);
    GatewayProcess gateway(Reported());
    QVERIFY(gateway.Start());
    QByteArray expected = StateBytes(gateway);
    QCOMPARE(expected, testsupport::RecordBytes(gateway.record));
    for (const QString &change : patch.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QByteArray bytes = QByteArray::fromHex(change.section(QLatin1Char(':'), 1).toLatin1());
        expected.replace(change.section(QLatin1Char(':'), 0, 0).toInt(), bytes.size(), bytes);
    }

    // The counters below see each request once: one goes out again when a
    // third of --timeout passes without an answer, which a busy machine can
    // reach at the default of 1000 ms.
    const CliResult result = RunCli(Config(gateway.ConfigPort(), QStringList{"--timeout", "15000", "set"} + assignments));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(Lines(result.output), printed);
    QCOMPARE(StateBytes(gateway).toHex(' '), expected.toHex(' '));
    if (printed.isEmpty()) {
        QVERIFY2(result.errors.contains(QLatin1String("nothing to change")), qPrintable(result.errors));
        QVERIFY(gateway.Counters().contains(QLatin1String("configuration: 1 reads, 0 writes")));
    } else {
        QCOMPARE(result.errors, QString());
        QVERIFY(gateway.Counters().contains(QLatin1String("configuration: 2 reads, 1 writes")));
    }
}

void TestCliConfig::saveAndLoadRestore()
{
    GatewayProcess gateway(Distinct());
    QVERIFY(gateway.Start({"--mac", "02:1A:2B:3C:4D:5E"}));
    const QByteArray original = StateBytes(gateway);
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("gateway.conf"));

    const CliResult save = RunCli(Config(gateway.ConfigPort(), {"save", backup}));
    QCOMPARE(save.errors, QString());
    QCOMPARE(save.exitCode, 0);
    QCOMPARE(save.output, QByteArray());
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const CliResult show = RunCli(Config(gateway.ConfigPort(), {"show"}));
    QCOMPARE(saved, "# settings of the gateway at 127.0.0.1:" + QByteArray::number(gateway.ConfigPort())
                        + ", read by corvane-cli config save\n" + show.output);

    const CliResult set = RunCli(Config(gateway.ConfigPort(), {"set", "host_ip=127.0.0.9", "can1.bitrate=500000"}));
    QCOMPARE(set.exitCode, 0);
    QVERIFY(StateBytes(gateway) != original);

    const CliResult load = RunCli(Config(gateway.ConfigPort(), {"load", backup}));
    QCOMPARE(load.errors, QString());
    QCOMPARE(load.exitCode, 0);
    QCOMPARE(Lines(load.output), (QStringList{"host_ip: 127.0.0.9 -> 127.0.0.1", "can1.btr0: 0x00 -> 0xBF",
                                              "can1.btr1: 0x1C -> 0xFF"}));
    QCOMPARE(StateBytes(gateway).toHex(' '), original.toHex(' '));
}

void TestCliConfig::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("stateFile"); // the gateway's state file, or a backup of config save
    QTest::addColumn<bool>("there");     // whether a file was there before
    QTest::newRow("backup over an old one") << false << true;
    QTest::newRow("first backup") << false << false;
    QTest::newRow("state file over an old one") << true << true;
    QTest::newRow("first state file") << true << false;
}

// A write that stops short, as on a full disk, is reported with
// the file's name and leaves what was there: the old file whole, or none.
// The writer runs under a file size limit below the file's size.
void TestCliConfig::fullDiskKeepsTheOldFile()
{
    QFETCH(bool, stateFile);
    QFETCH(bool, there);
    GatewayProcess gateway(Distinct());
    if (stateFile)
        testsupport::LimitFileSize(gateway.Process(), 20);
    QVERIFY(gateway.Start());
    QTemporaryDir dir;
    const QString path = stateFile ? gateway.StatePath() : dir.filePath(QStringLiteral("gateway.conf"));
    const QByteArray old = stateFile ? StateBytes(gateway) : QByteArray("# an older backup\ncan0.btr1=0x1C\n");
    // The gateway reads its state file only as it starts.
    if (stateFile && !there)
        QVERIFY(QFile::remove(path));
    if (!stateFile && there)
        QVERIFY(Write(path, old));
    const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::Files);

    const CliResult result = stateFile
        ? RunCli(Config(gateway.ConfigPort(), {"set", "can0.btr1=0x14"}))
        : RunCli(Config(gateway.ConfigPort(), {"save", path}), 30000,
                 [](QProcess &process) { testsupport::LimitFileSize(process, 100); });
    QCOMPARE(result.exitCode, 1);
    const QString written = QStringLiteral("cannot write %1: ").arg(path);
    if (stateFile) {
        QVERIFY2(result.errors.contains(QLatin1String("did not keep what was written")), qPrintable(result.errors));
        QTRY_VERIFY2(gateway.ErrorOutput().contains(written), qPrintable(gateway.ErrorOutput()));
    } else {
        QVERIFY2(result.errors.startsWith(QStringLiteral("corvane-cli config: ") + written), qPrintable(result.errors));
    }
    QCOMPARE(QFile::exists(path), there);
    if (there) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }
    // Nothing half written is left beside it.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), before);
    // The gateway answers, with the settings it had.
    const CliResult show = RunCli(Config(gateway.ConfigPort(), {"show"}));
    QCOMPARE(show.exitCode, 0);
    QVERIFY(show.output.contains("can0.btr1=0x1C\n"));
}

// A backup restores a replacement gateway; that the file came from another
// one is said, not refused.
void TestCliConfig::loadOntoAnotherGateway()
{
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("gateway.conf"));
    GatewayProcess old(Distinct());
    QVERIFY(old.Start({"--mac", "02:1A:2B:3C:4D:5E"}));
    QCOMPARE(RunCli(Config(old.ConfigPort(), {"save", backup})).exitCode, 0);
    QCOMPARE(old.Stop(), 0);

    GatewayProcess replacement;
    QVERIFY(replacement.Start());
    const CliResult load = RunCli(Config(replacement.ConfigPort(), {"load", backup}));
    QCOMPARE(load.exitCode, 0);
    QCOMPARE(load.errors, QStringLiteral("corvane-cli config: %1 holds the settings of 02:1A:2B:3C:4D:5E; "
                                         "writing them to 02:43:56:47:57:01\n")
                              .arg(backup));
    QCOMPARE(StateBytes(replacement).toHex(' '), testsupport::RecordBytes(old.record).toHex(' '));
}

void TestCliConfig::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("action"); // FILE stands for a file of the test's own
    QTest::addColumn<QByteArray>("file");    // its content; none: it does not exist
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown key after a good one")
        << QStringList{"set", "can0.btr1=0x1C", "can2.btr0=0x00"} << QByteArray() << 2
        << "can2.btr0=0x00: unknown key";
    QTest::newRow("register too wide") << QStringList{"set", "can0.btr0=0x100"} << QByteArray() << 2
                                       << "can0.btr0=0x100: not a register value (one or two hexadecimal digits)";
    QTest::newRow("device port without room for CAN1")
        << QStringList{"set", "device_port=65535"} << QByteArray() << 2
        << "device_port=65535: not a port number for CAN0 (1 to 65534; CAN1 takes the next)";
    QTest::newRow("bit rate no controller makes") << QStringList{"set", "can1.bitrate=33000"} << QByteArray() << 2
                                                  << "can1.bitrate=33000: no BTR0/BTR1 setting of a 16 MHz "
                                                     "controller makes this rate exactly";
    QTest::newRow("mac") << QStringList{"set", "mac=02:1A:2B:3C:4D:5E"} << QByteArray() << 2
                         << "mac=02:1A:2B:3C:4D:5E: the MAC address is read-only";
    QTest::newRow("register and bit rate") << QStringList{"set", "can0.bitrate=500000", "can0.btr0=0x01"}
                                           << QByteArray() << 2
                                           << "can0.btr0=0x01: can0.btr0 is set already by can0.bitrate=500000";
    QTest::newRow("set without assignments") << QStringList{"set"} << QByteArray() << 2
                                             << "set needs KEY=VALUE";
    QTest::newRow("json with set") << QStringList{"set", "--json", "can0.btr0=0x01"} << QByteArray() << 2
                                   << "--json goes with show only";
    QTest::newRow("no action") << QStringList{} << QByteArray() << 2
                               << "an action is needed: show, set, save or load";
    QTest::newRow("malformed line in a file") << QStringList{"load", "FILE"}
                                              << QByteArray("# test bench\nhost_port=4801\ncan0.filter_mode=both\n")
                                              << 1 << "FILE:3: can0.filter_mode=both: not single or dual";
    QTest::newRow("empty file") << QStringList{"load", "FILE"} << QByteArray("") << 1
                                << "FILE holds no settings (key=value lines, as config save writes them)";
    QTest::newRow("file of comments") << QStringList{"load", "FILE"} << QByteArray("# settings\n\n# none\n") << 1
                                      << "FILE holds no settings (key=value lines, as config save writes them)";
    QTest::newRow("binary file") << QStringList{"load", "FILE"}
                                 << QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\x1B]0;x\x07", 16) + QByteArray(100000, '\x90')
                                 << 1
                                 << "FILE:1: ?ELF" + QString(7, '?') + "]0;x" + QString(45, '?')
            + "... (100016 characters): not KEY=VALUE";
    QTest::newRow("file that does not exist") << QStringList{"load", "FILE"} << QByteArray() << 1
                                              << "cannot read FILE: No such file or directory";
}

// A request the command cannot carry out fails before the first datagram:
// the peer in the gateway's place receives nothing at all.
void TestCliConfig::refusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, action);
    QFETCH(QByteArray, file);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.conf"));
    if (!file.isNull())
        QVERIFY(Write(path, file));
    action.replaceInStrings(QStringLiteral("FILE"), path);
    testsupport::UdpPeer gateway;

    const CliResult result = RunCli(Config(gateway.Port(), action));
    QCOMPARE(result.exitCode, exitCode);
    // A usage error points to the help after its message; a failure does not.
    const QString help = exitCode == 2 ? QStringLiteral("Try 'corvane-cli config --help'.\n") : QString();
    QCOMPARE(result.errors,
             QStringLiteral("corvane-cli config: %1\n").arg(QString(message).replace("FILE", path)) + help);
    QCOMPARE(result.output, QByteArray());
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Arrivals().size(), 0);
}

void TestCliConfig::noReply_data()
{
    QTest::addColumn<QStringList>("action");
    QTest::newRow("show") << QStringList{"show"};
    QTest::newRow("set") << QStringList{"set", "can0.btr1=0x1C"};
    QTest::newRow("save") << QStringList{"save", "FILE"};
    QTest::newRow("load") << QStringList{"load", "FILE"};
}

// A gateway that does not answer: three read requests within the time
// given, nothing written, and the message names where it waited.
void TestCliConfig::noReply()
{
    QFETCH(QStringList, action);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.conf"));
    if (action[0] == QLatin1String("load"))
        QVERIFY(Write(path, "can0.btr1=0x1C\n"));
    action.replaceInStrings(QStringLiteral("FILE"), path);
    testsupport::UdpPeer gateway;
    const quint16 hostPort = testsupport::FreeUdpPort();

    const CliResult result = RunCli(Config(gateway.Port(), action + QStringList{"--timeout", "300"}, hostPort));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.errors, QStringLiteral("corvane-cli config: no reply from 127.0.0.1:%1 within 300 ms "
                                           "(3 read requests from port %2)\n")
                                .arg(gateway.Port())
                                .arg(hostPort));
    QCOMPARE(result.output, QByteArray());
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Received(), (QList<QByteArray>{ReadRequest, ReadRequest, ReadRequest}));
    for (const testsupport::UdpPeer::Arrival &arrival : gateway.Arrivals())
        QCOMPARE(arrival.sourcePort, hostPort);
    if (action[0] == QLatin1String("save"))
        QVERIFY(!QFile::exists(path));
}

void TestCliConfig::junkReplyIsNoSettings_data()
{
    QTest::addColumn<QStringList>("action");
    QTest::newRow("show") << QStringList{"show"};
    QTest::newRow("show --json") << QStringList{"show", "--json"};
    QTest::newRow("save") << QStringList{"save", "FILE"};
}

// 50 bytes of 0xFF at the configuration port, a reply's size: shown or kept
// as nobody's settings, but refused with the fields out of range, and
// nothing written.
void TestCliConfig::junkReplyIsNoSettings()
{
    QFETCH(QStringList, action);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.conf"));
    action.replaceInStrings(QStringLiteral("FILE"), path);
    testsupport::UdpPeer gateway;
    const quint16 hostPort = testsupport::FreeUdpPort();

    clitest::CliProcess config(Config(gateway.Port(), action, hostPort));
    QVERIFY(gateway.WaitForArrivals(1));
    QVERIFY(gateway.Send(QByteArray(protocol::TConfigReply::Size, '\xFF'), hostPort));
    const CliResult result = config.Finish();
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.errors,
             QStringLiteral("corvane-cli config: the reply from 127.0.0.1:%1 is not a gateway's reply; out of range: "
                            "host_ip=255.255.255.255 (the broadcast address), device_ip=255.255.255.255 (the "
                            "broadcast address), can0.filter_mode=255 (not single or dual), can0.self_rx=255 (not on "
                            "or off), can1.filter_mode=255 (not single or dual), can1.self_rx=255 (not on or off), "
                            "mac=FF:FF:FF:FF:FF:FF (a multicast address)\n")
                 .arg(gateway.Port()));
    QCOMPARE(result.output, QByteArray());
    QVERIFY(!QFile::exists(path));
}

void TestCliConfig::hostPortTaken()
{
    testsupport::UdpPeer holder(QHostAddress::AnyIPv4, 0);
    testsupport::UdpPeer gateway;
    const CliResult result = RunCli(Config(gateway.Port(), {"show"}, holder.Port()));
    QCOMPARE(result.exitCode, 1);
    // config and dump take the same host port by default: the message says
    // how to choose another.
    QCOMPARE(result.errors, QStringLiteral("corvane-cli config: cannot bind 0.0.0.0:%1: Address already in use; "
                                           "another program holds it (a corvane-cli dump perhaps, which takes the "
                                           "gateway's traffic at the same port): -P PORT asks from another port\n")
                                .arg(holder.Port()));
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Arrivals().size(), 0);
}

QTEST_GUILESS_MAIN(TestCliConfig)
#include "tst_cli_config.moc"
