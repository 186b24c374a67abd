// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-cli filter against a real corvane-gateway on loopback: a made
// filter written with --apply decides what the gateway's loop lets through,
// explain reads what a channel holds, and a refused command line sends
// nothing.
#include "CliRun.h"
#include "GatewayProcess.h"
#include "ParseIds.h"
#include "Ports.h"
#include "UdpPeer.h"

#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using clitest::CliResult;
using clitest::RunCli;
using clitest::StateBytes;
using gatewaytest::GatewayProcess;
using gatewaytest::Record;

namespace {

// The options that point the command at a gateway's configuration port on
// loopback, from a free host port.
QStringList At(quint16 configPort)
{
    return {QStringLiteral("-a"), QStringLiteral("127.0.0.1"), QStringLiteral("--config-port"),
            QString::number(configPort), QStringLiteral("-P"), QString::number(testsupport::FreeUdpPort())};
}

std::vector<filter::IdRange> Ranges(const QStringList &words, bool extended)
{
    std::vector<filter::IdRange> ranges;
    for (const QString &word : words)
        ranges.push_back(filter::ParseIdRange(word, extended).value());
    return ranges;
}

bool Asked(const std::vector<filter::IdRange> &ranges, quint32 id)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [id](const filter::IdRange &r) { return id >= r.low && id <= r.high; });
}

QByteArray Bytes(const protocol::TGatewayConfig &record)
{
    const protocol::TGatewayConfig::Bytes bytes = record.ToBytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

} // namespace

class TestCliFilter : public QObject {
    Q_OBJECT
private slots:
    void appliedFilterPassesWhatWasAsked_data();
    void appliedFilterPassesWhatWasAsked();
    void explainReadsTheChannelsSetting_data();
    void explainReadsTheChannelsSetting();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
};

void TestCliFilter::appliedFilterPassesWhatWasAsked_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("channel");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QString>("printed");
    const QString patterns = QStringLiteral(
        "(in a pattern x is any hex digit, and a digit in brackets is written bit by bit, x any bit)\n");
    // Sets that the mode passes without an identifier more, so that every
    // other one must stay out.
    QTest::newRow("dual, a block and an id, can1")
        << QStringList{"120-12F", "345"} << false << "dual" << 1 << 0x240068A0u << 0x01FF001Fu
        << "single mode: code 20000000, mask 4DFFFFFF\n"
           "  passes pattern [0x1][0xx0]x (128 ids); 111 other identifiers pass; data bytes are left free\n"
           "dual mode: code 240068A0, mask 01FF001F\n"
           "  filter 1 passes 0x120-0x12F (16 ids), filter 2 0x345; no other identifier passes\n"
               + patterns
               + "can1.acc_code: 0x00000000 -> 0x240068A0\n"
                 "can1.acc_mask: 0xFFFFFFFF -> 0x01FF001F\n"
                 "can1.filter_mode: single -> dual\n";
    QTest::newRow("dual, two ids far apart, can0")
        << QStringList{"000", "7FF"} << false << "dual" << 0 << 0x0000FFE0u << 0x001F001Fu
        << "single mode: code 00000000, mask FFFFFFFF\n"
           "  passes all 2048; 2046 other identifiers pass; data bytes are left free\n"
           "dual mode: code 0000FFE0, mask 001F001F\n"
           "  filter 1 passes 0x000, filter 2 0x7FF; no other identifier passes\n"
           "can0.acc_code: 0x00000000 -> 0x0000FFE0\n"
           "can0.acc_mask: 0xFFFFFFFF -> 0x001F001F\n"
           "can0.filter_mode: single -> dual\n";
    QTest::newRow("single, a block, can1")
        << QStringList{"7F0-7FF"} << false << "single" << 1 << 0xFE000000u << 0x01FFFFFFu
        << "single mode: code FE000000, mask 01FFFFFF\n"
           "  passes 0x7F0-0x7FF (16 ids); no other identifier passes; data bytes are left free\n"
           "dual mode: code FE00FE00, mask 01FF01FF\n"
           "  both filters pass 0x7F0-0x7FF (16 ids); no other identifier passes\n"
           "can1.acc_code: 0x00000000 -> 0xFE000000\n"
           "can1.acc_mask: 0xFFFFFFFF -> 0x01FFFFFF\n";
    QTest::newRow("single, extended block, can1")
        << QStringList{"18DAF1F0-18DAF1FF"} << true << "single" << 1 << 0xC6D78F80u << 0x0000007Fu
        << "single mode: code C6D78F80, mask 0000007F\n"
           "  passes pattern 18DAF1Fx (16 ids: 0x18DAF1F0-0x18DAF1FF); no other identifier passes\n"
           "dual mode: code C6D7C6D7, mask 00000000 (best effort)\n"
           "  both filters pass pattern 18DA[111x]xxx (8192 ids: 0x18DAE000-0x18DAFFFF); 8176 other "
           "identifiers pass\n"
               + patterns
               + "can1.acc_code: 0x00000000 -> 0xC6D78F80\n"
                 "can1.acc_mask: 0xFFFFFFFF -> 0x0000007F\n";
}

// A made setting written to one channel: every frame of the identifiers
// asked for crosses the gateway's loop to the host, data or remote, and
// none of a sample of others does, shown by a marker sent after them.
void TestCliFilter::appliedFilterPassesWhatWasAsked()
{
    QFETCH(QStringList, words);
    QFETCH(bool, extended);
    QFETCH(QString, mode);
    QFETCH(int, channel);
    QFETCH(quint32, code);
    QFETCH(quint32, mask);
    QFETCH(QString, printed);
    testsupport::UdpPeer host;
    GatewayProcess gateway(gatewaytest::RecordSendingTo(host.Port()));
    QVERIFY(gateway.Start({QStringLiteral("--no-pacing")}));

    QStringList arguments{QStringLiteral("filter"), QStringLiteral("make")};
    if (extended)
        arguments << QStringLiteral("--ext");
    arguments << words << QStringLiteral("--apply") << At(gateway.ConfigPort())
              << QString::fromLatin1(channel == 0 ? "can0" : "can1") << QStringLiteral("--mode") << mode;
    const CliResult result = RunCli(arguments);
    QCOMPARE(result.errors, QString());
    QCOMPARE(result.exitCode, 0);

    // The printed setting of that mode is the one written, and only the
    // channel's code, mask and mode changed.
    QCOMPARE(QString::fromUtf8(result.output), printed);
    protocol::TGatewayConfig expected = gateway.record;
    expected.Can(channel).AccCode = code;
    expected.Can(channel).AccMask = mask;
    expected.Can(channel).FilterMode = mode == QLatin1String("dual") ? 1 : 0;
    QCOMPARE(StateBytes(gateway).toHex(), Bytes(expected).toHex());
    const std::vector<filter::IdRange> ranges = Ranges(words, extended);

    // Every identifier asked for, at lengths 0 to 8 and as remote frames,
    // then others: next to each range and at random.
    const int type = extended ? 1 : 0;
    const quint32 highest = extended ? 0x1FFFFFFF : 0x7FF;
    QList<QByteArray> passing;
    int length = 0;
    for (const filter::IdRange &range : ranges) {
        for (quint32 id = range.low; id <= range.high; ++id) {
            passing << Record(type, 0, id, QByteArray(length, char(id)));
            length = (length + 1) % 9;
        }
        passing << Record(type, 1, range.high, {});
    }
    QList<QByteArray> others;
    QRandomGenerator random(5);
    for (const filter::IdRange &range : ranges)
        for (const quint32 id : {range.low - 1, range.high + 1})
            if (id <= highest && !Asked(ranges, id))
                others << Record(type, 0, id, QByteArray::fromHex("11")) << Record(type, 1, id, {});
    while (others.size() < 64) {
        const quint32 id = random.generate() & highest;
        if (!Asked(ranges, id))
            others << Record(type, 0, id, QByteArray::fromHex("2233"));
    }
    const QByteArray marker = Record(type, 0, ranges.front().low, QByteArray("marker", 6));

    const quint16 from = gateway.DevicePort() + (1 - channel);
    const quint16 to = gateway.DevicePort() + channel;
    QVERIFY(host.Send(passing.join(), from));
    QVERIFY(host.Send(others.join(), from));
    QVERIFY(host.Send(marker, from));
    QTRY_VERIFY(host.RecordsFrom(to).contains(marker));
    QCOMPARE(host.RecordsFrom(to), passing + QList<QByteArray>{marker});
}

void TestCliFilter::explainReadsTheChannelsSetting_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<QByteArray>("explained"); // JSON: as its compact form
    QTest::addColumn<bool>("named");          // the channel as 127.0.0.1/canN, without -a
    const QByteArray patterns(
        "(in a pattern x is any hex digit, and a digit in brackets is written bit by bit, x any bit)\n");
    const QByteArray can0 = "mode single, code 24601122, mask 000F0000\n"
                            "standard: 0x123; data frames only, whose first byte is 0x11 and second byte is 0x22 "
                            "(with 1 data byte only the first is checked, with none neither)\n"
                            "extended: pattern 048[110x][xxx0]224 (16 ids); data frames only\n"
        + patterns;
    QTest::newRow("can0, text") << 0 << QStringList() << can0 << false;
    QTest::newRow("can0 by its name, text") << 0 << QStringList() << can0 << true;
    QTest::newRow("can1, text")
        << 1 << QStringList()
        << "mode dual, code 24656425, mask 00000000\n"
           "filter 1:\n"
           "  standard: 0x123; data frames only, whose first byte is 0x55 (a frame without data bytes passes "
           "unchecked)\n"
           "  extended: pattern 048C[101x]xxx (8192 ids: 0x048CA000-0x048CBFFF); data and remote frames\n"
           "filter 2:\n"
           "  standard: 0x321; data frames only\n"
           "  extended: pattern 0C84[101x]xxx (8192 ids: 0x0C84A000-0x0C84BFFF); data and remote frames\n"
           "together:\n"
           "  standard: 0x123, 0x321 (2 ids)\n"
           "    data frames, any data: 0x321\n"
           "    data frames whose first byte is 0x55, or without data bytes: 0x123\n"
           "    remote frames: none\n"
           "  extended: patterns 048C[101x]xxx or 0C84[101x]xxx (16384 ids: 0x048CA000-0x048CBFFF, "
           "0x0C84A000-0x0C84BFFF); data and remote frames\n"
               + patterns
        << false;
    QTest::newRow("can1, JSON")
        << 1 << QStringList{QStringLiteral("--json")}
        << QByteArray(
        R"j({"code":"24656425","filters":[{"extended":{"data":true,"ids":{"count":8192,"patterns":[{"free":8191,)j"
        R"j("pattern":"048C[101x]xxx","value":76324864}],"ranges":[[76324864,76333055]],)j"
        R"j("text":"pattern 048C[101x]xxx (8192 ids: 0x048CA000-0x048CBFFF)"},"remote":true},)j"
        R"j("standard":{"data":true,"firstByte":{"free":0,"value":85},"ids":{"count":1,"patterns":[{"free":0,)j"
        R"j("pattern":"123","value":291}],"ranges":[[291,291]],"text":"0x123"},"remote":false}},)j"
        R"j({"extended":{"data":true,"ids":{"count":8192,"patterns":[{"free":8191,"pattern":"0C84[101x]xxx",)j"
        R"j("value":210018304}],"ranges":[[210018304,210026495]],)j"
        R"j("text":"pattern 0C84[101x]xxx (8192 ids: 0x0C84A000-0x0C84BFFF)"},"remote":true},)j"
        R"j("standard":{"data":true,"firstByte":null,"ids":{"count":1,"patterns":[{"free":0,"pattern":"321",)j"
        R"j("value":801}],"ranges":[[801,801]],"text":"0x321"},"remote":false}}],"mask":"00000000",)j"
        R"j("mode":"dual","together":{"extended":{"ids":{"count":16384,"patterns":[{"free":8191,)j"
        R"j("pattern":"048C[101x]xxx","value":76324864},{"free":8191,"pattern":"0C84[101x]xxx",)j"
        R"j("value":210018304}],"ranges":[[76324864,76333055],[210018304,210026495]],)j"
        R"j("text":"patterns 048C[101x]xxx or 0C84[101x]xxx (16384 ids: 0x048CA000-0x048CBFFF,)j"
        R"j( 0x0C84A000-0x0C84BFFF)"}},"standard":{"anyData":{"count":1,"patterns":[{"free":0,"pattern":"321",)j"
        R"j("value":801}],"ranges":[[801,801]],"text":"0x321"},"checkedData":{"count":1,"patterns":[{"free":0,)j"
        R"j("pattern":"123","value":291}],"ranges":[[291,291]],"text":"0x123"},"ids":{"count":2,)j"
        R"j("patterns":[{"free":0,"pattern":"123","value":291},{"free":0,"pattern":"321","value":801}],)j"
        R"j("ranges":[[291,291],[801,801]],"text":"0x123, 0x321 (2 ids)"},"remote":{"count":0,"patterns":[],)j"
        R"j("ranges":[],"text":"none"}}}})j")
        << false;
}

// What a channel holds is explained as its code, mask and mode typed in are.
void TestCliFilter::explainReadsTheChannelsSetting()
{
    QFETCH(int, channel);
    QFETCH(QStringList, format);
    QFETCH(QByteArray, explained);
    QFETCH(bool, named);
    protocol::TGatewayConfig record = protocol::DefaultConfig();
    record.Can0 = {0x24601122, 0x000F0000, 0, 0x00, 0x14, 0};
    record.Can1 = {0x24656425, 0x00000000, 1, 0x00, 0x14, 0};
    GatewayProcess gateway(record);
    QVERIFY(gateway.Start());
    const protocol::TCanChannelConfig &can = record.Can(channel);

    QStringList options = At(gateway.ConfigPort());
    QString name = QString::fromLatin1(channel == 0 ? "can0" : "can1");
    if (named) {
        options.erase(options.begin(), options.begin() + 2); // -a 127.0.0.1
        name = QStringLiteral("127.0.0.1/") + name;
    }
    const CliResult read =
        RunCli(QStringList{QStringLiteral("filter"), QStringLiteral("explain")} + options + format + QStringList{name});
    QCOMPARE(read.errors, QString());
    QCOMPARE(read.exitCode, 0);
    const CliResult typed = RunCli(QStringList{QStringLiteral("filter"), QStringLiteral("explain"),
                                               QStringLiteral("--code"), QString::number(can.AccCode, 16),
                                               QStringLiteral("--mask"), QString::number(can.AccMask, 16),
                                               QStringLiteral("--mode"),
                                               QString::fromLatin1(can.FilterMode ? "dual" : "single")}
                                   + format);
    QCOMPARE(typed.exitCode, 0);
    QCOMPARE(read.output, typed.output);
    QCOMPARE(format.isEmpty() ? read.output : QJsonDocument::fromJson(read.output).toJson(QJsonDocument::Compact),
             explained);
}

void TestCliFilter::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("arguments"); // GATEWAY: the options that name the peer
    QTest::addColumn<QString>("message");
    const auto row = [](const char *name, const QStringList &arguments, const char *message) {
        QTest::newRow(name) << arguments << QString::fromLatin1(message);
    };
    row("no action", {}, "an action is needed: explain or make");
    row("unknown action", {"show"}, "no action 'show'; explain or make");
    row("explain without a setting", {"explain"}, "explain needs --code, --mask and --mode, or -a and a channel");
    row("explain, bad mode", {"explain", "--code", "0", "--mask", "0", "--mode", "both"},
        "--mode takes single or dual, not 'both'");
    row("explain, code too wide", {"explain", "--code", "100000000", "--mask", "0", "--mode", "single"},
        "--code takes 32 bits in hexadecimal, as 000FFFFF, not '100000000'");
    row("explain, a channel without -a", {"explain", "--code", "0", "--mask", "0", "--mode", "single", "can0"},
        "explain takes a channel only with -a, not 'can0'");
    row("explain, code with -a", {"explain", "GATEWAY", "can0", "--code", "0"},
        "--code does not go with -a: the setting is read from the gateway");
    row("explain, no channel", {"explain", "GATEWAY"}, "a channel is needed: can0 or can1");
    row("explain, a third channel", {"explain", "GATEWAY", "can2"}, "one channel is needed, can0 or can1, not 'can2'");
    row("explain --ext", {"explain", "--ext", "--code", "0", "--mask", "0", "--mode", "single"},
        "--ext goes with make");
    row("make, nothing", {"make"}, "make needs identifiers or ranges");
    row("make, beyond 7FF", {"make", "123", "800"},
        "'800' is not a standard identifier or range (--ext for extended ones) (hexadecimal, up to 7FF, or "
        "LOW-HIGH with LOW not above HIGH)");
    row("make, range upside down", {"make", "--ext", "17F-100"},
        "'17F-100' is not an extended identifier or range (hexadecimal, up to 1FFFFFFF, or LOW-HIGH with LOW "
        "not above HIGH)");
    row("make --json", {"make", "123", "--json"}, "--json goes with explain");
    row("make, channel without --apply", {"make", "123", "can1"}, "a channel goes with --apply, not 'can1'");
    row("make, mode without --apply", {"make", "123", "--mode", "dual"}, "--mode goes with --apply");
    row("apply without mode", {"make", "123", "--apply", "GATEWAY", "can1"},
        "--apply needs --mode single or dual: the setting to write");
    row("apply without channel", {"make", "123", "--apply", "GATEWAY", "--mode", "dual"},
        "a channel is needed: can0 or can1");
    row("apply to two channels", {"make", "123", "--apply", "GATEWAY", "--mode", "dual", "can0", "can1"},
        "one channel is needed, can0 or can1, not 'can0 can1'");
    row("apply without address", {"make", "123", "--apply", "--mode", "dual", "can1"},
        "-a/--address is needed: the gateway's IPv4 address");
}

void TestCliFilter::refusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    testsupport::UdpPeer gateway;
    QStringList command{QStringLiteral("filter")};
    for (const QString &argument : arguments)
        command << (argument == QLatin1String("GATEWAY") ? At(gateway.Port()) : QStringList{argument});
    const CliResult result = RunCli(command);
    QCOMPARE(result.errors,
             QStringLiteral("corvane-cli filter: %1\nTry 'corvane-cli filter --help'.\n").arg(message));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.output, QByteArray());
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Arrivals().size(), 0);
}

QTEST_GUILESS_MAIN(TestCliFilter)
#include "tst_cli_filter.moc"
