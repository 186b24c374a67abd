// corvane-cli filter against a real corvane-gateway on loopback: a made
// filter written with --apply decides what the gateway's loop lets through,
// explain reads what a channel holds, and a refused command line sends
// nothing.
#include "CliRun.h"
#include "Explanation.h"
#include "GatewayProcess.h"
#include "Make.h"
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
    // Sets that the mode passes without an identifier more, so that every
    // other one must stay out.
    QTest::newRow("dual, a block and an id, can1") << QStringList{"120-12F", "345"} << false << "dual" << 1;
    QTest::newRow("dual, two ids far apart, can0") << QStringList{"000", "7FF"} << false << "dual" << 0;
    QTest::newRow("single, a block, can1") << QStringList{"7F0-7FF"} << false << "single" << 1;
    QTest::newRow("single, extended block, can1") << QStringList{"18DAF1F0-18DAF1FF"} << true << "single" << 1;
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
    const std::vector<filter::IdRange> ranges = Ranges(words, extended);
    const filter::MadeFilters made = filter::Make(ranges, extended);
    const filter::MadeFilter &chosen = mode == QLatin1String("dual") ? made.dual : made.single;
    QCOMPARE(chosen.extra, quint64(0));
    QVERIFY(result.output.startsWith(filter::MadeText(made).toUtf8()));
    protocol::TGatewayConfig expected = gateway.record;
    expected.Can(channel).AccCode = chosen.filter.code;
    expected.Can(channel).AccMask = chosen.filter.mask;
    expected.Can(channel).FilterMode = chosen.filter.dual ? 1 : 0;
    QCOMPARE(StateBytes(gateway).toHex(), Bytes(expected).toHex());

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
    QTest::newRow("can0, text") << 0 << QStringList();
    QTest::newRow("can1, text") << 1 << QStringList();
    QTest::newRow("can1, JSON") << 1 << QStringList{QStringLiteral("--json")};
}

// What a channel holds is explained as its code, mask and mode typed in are.
void TestCliFilter::explainReadsTheChannelsSetting()
{
    QFETCH(int, channel);
    QFETCH(QStringList, format);
    protocol::TGatewayConfig record = protocol::DefaultConfig();
    record.Can0 = {0x24601122, 0x000F0000, 0, 0x00, 0x14, 0};
    record.Can1 = {0x24656425, 0x00000000, 1, 0x00, 0x14, 0};
    GatewayProcess gateway(record);
    QVERIFY(gateway.Start());
    const protocol::TCanChannelConfig &can = record.Can(channel);

    const CliResult read = RunCli(QStringList{QStringLiteral("filter"), QStringLiteral("explain")}
                                  + At(gateway.ConfigPort()) + format
                                  + QStringList{QString::fromLatin1(channel == 0 ? "can0" : "can1")});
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
    const filter::Explanation explanation = filter::Explain(protocol::AcceptanceFilter::Of(can));
    QCOMPARE(read.output, format.isEmpty() ? filter::ExplanationText(explanation).toUtf8()
                                           : QJsonDocument(filter::ExplanationJson(explanation)).toJson());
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
    QCOMPARE(result.errors, QStringLiteral("corvane-cli filter: %1\n").arg(message));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.output, QByteArray());
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Arrivals().size(), 0);
}

QTEST_GUILESS_MAIN(TestCliFilter)
#include "tst_cli_filter.moc"
