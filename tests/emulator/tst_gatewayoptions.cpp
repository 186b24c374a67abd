// SPDX-License-Identifier: GPL-3.0-or-later
#include "Generator.h"
#include "Options.h"

#include <QTest>

using emulator::BusChoice;
using emulator::GeneratorChoice;

namespace {

// What the gateway makes of a command line: what it is asked to do, the
// options of a run, or the refusal.
struct ParsedCommandLine {
    enum Action { Run, ShowHelp, ShowVersion, Fail };
    // Stays Run unless Parse finds a request for help or the version, or catches a refusal.
    Action action = Run;
    emulator::GatewayOptions options;
    QString error;
};

// Splits at spaces, so no argument in a test line can contain one. Help and version return before
// ReadOptions, which leaves options at its defaults. A UsageError from either the parser or
// ReadOptions ends as Fail with its message, so the tests need not know which of the two refused.
ParsedCommandLine Parse(const QString &text)
{
    platform::CommandLine line = emulator::GatewayCommandLine();
    ParsedCommandLine parsed;
    try {
        switch (line.Parse(text.split(QLatin1Char(' '), Qt::SkipEmptyParts))) {
        case platform::CommandLine::Request::Help:
            parsed.action = ParsedCommandLine::ShowHelp;
            return parsed;
        case platform::CommandLine::Request::Version:
            parsed.action = ParsedCommandLine::ShowVersion;
            return parsed;
        case platform::CommandLine::Request::Run:
            break;
        }
        parsed.options = emulator::ReadOptions(line);
    } catch (const platform::UsageError &error) {
        parsed.action = ParsedCommandLine::Fail;
        parsed.error = error.Message;
    }
    return parsed;
}

} // namespace

// Covers the gateway's command line, through Parse, and the frame source that a generator option
// sets up. The option tests compare the parsed values or the refusal; the last two tests build a
// FrameSource directly and pass in the elapsed time, so they depend on no clock.
class TestGatewayOptions : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void accepted();
    void refused_data();
    void refused();
    void everyGenerateAddsANode();
    void generatorCounts();
    void generatorIdentifiers();
};

void TestGatewayOptions::defaults()
{
    // The empty text splits into no arguments at all, so everything below is a default.
    const ParsedCommandLine parsed = Parse({});
    QCOMPARE(parsed.action, ParsedCommandLine::Run);
    const emulator::GatewayOptions &options = parsed.options;
    QCOMPARE(options.listen, QStringLiteral("127.0.0.1"));
    QCOMPARE(options.configPort, 3000);
    QCOMPARE(options.buses[0].kind, BusChoice::Loop);
    QCOMPARE(options.buses[1].kind, BusChoice::Loop);
    QVERIFY(options.paced);
    QVERIFY(options.generators.empty());
    // Locally administered, unicast.
    QCOMPARE(options.mac[0] & 0x03, 0x02);
}

void TestGatewayOptions::accepted()
{
    // Both ways to give a value appear here, after a space and after an equals sign. The batch of
    // 1000 is the largest accepted, as 1001 is among the refused lines.
    const ParsedCommandLine parsed =
        Parse("--can0 socketcan:can0 --can1=none --state /tmp/s --mac 0A-0B-0C-0D-0E-0F --batch 1000 "
              "--batch-wait 5 --no-pacing --generate 1:2.5:18DAF110 --generate-count 7 -v --config-port 3001");
    QCOMPARE(parsed.action, ParsedCommandLine::Run);
    const emulator::GatewayOptions &options = parsed.options;
    QCOMPARE(options.buses[0].kind, BusChoice::Plugin);
    QCOMPARE(options.buses[0].plugin, QStringLiteral("socketcan"));
    QCOMPARE(options.buses[0].interface, QStringLiteral("can0"));
    QCOMPARE(options.buses[1].kind, BusChoice::None);
    QCOMPARE(options.stateFile, QStringLiteral("/tmp/s"));
    QCOMPARE(options.mac, (std::array<std::uint8_t, 6>{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
    QCOMPARE(options.batchRecords, 1000);
    QCOMPARE(options.batchWaitMs, 5);
    QVERIFY(!options.paced);
    QCOMPARE(options.generators.size(), std::size_t(1));
    const GeneratorChoice &generator = options.generators[0];
    QCOMPARE(generator.channel, 1);
    QCOMPARE(generator.rate, 2.5);
    QCOMPARE(generator.ids, GeneratorChoice::Fixed);
    QCOMPARE(generator.fixedId, 0x18DAF110u);
    // Nothing on the line says "extended"; it follows from the identifier as written.
    QVERIFY(generator.extended);
    QCOMPARE(generator.count, quint64(7));
    QVERIFY(options.verbose);
    QCOMPARE(options.configPort, 3001);
    QCOMPARE(Parse("-h").action, ParsedCommandLine::ShowHelp);
    QCOMPARE(Parse("--version").action, ParsedCommandLine::ShowVersion);
}

// Each --generate is a node of its own; --generate-count ends each of them.
void TestGatewayOptions::everyGenerateAddsANode()
{
    // The three nodes differ in their last part: "i" counts up, 123 is a fixed hexadecimal
    // identifier, and leaving it out means random. Two of them share channel 0, so a second
    // generator on a channel adds to the first and does not replace it.
    const ParsedCommandLine parsed = Parse("--generate 0:10:i --generate 1:20:123 --generate 0:30 --generate-count 4");
    QCOMPARE(parsed.action, ParsedCommandLine::Run);
    const std::vector<GeneratorChoice> &generators = parsed.options.generators;
    QCOMPARE(generators.size(), std::size_t(3));
    QCOMPARE(generators[0].channel, 0);
    QCOMPARE(generators[0].ids, GeneratorChoice::Increment);
    QCOMPARE(generators[1].channel, 1);
    QCOMPARE(generators[1].rate, 20.0);
    QCOMPARE(generators[1].fixedId, 0x123u);
    QCOMPARE(generators[2].channel, 0);
    QCOMPARE(generators[2].rate, 30.0);
    QCOMPARE(generators[2].ids, GeneratorChoice::Random);
    for (const GeneratorChoice &generator : generators)
        QCOMPARE(generator.count, quint64(4));
}

void TestGatewayOptions::refused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("names"); // a word the message must hold
    QTest::newRow("unknown option") << "--colour" << "colour";
    QTest::newRow("value missing") << "--state" << "state";
    QTest::newRow("stray argument") << "now" << "now";
    QTest::newRow("listen on a name") << "--listen localhost" << "IPv4";
    QTest::newRow("listen on IPv6") << "--listen ::1" << "IPv4";
    // CAN0 keeps its default, the loop, which then has no second channel to connect to.
    QTest::newRow("loop on one channel only") << "--can1 none" << "loop";
    QTest::newRow("bus without interface") << "--can0 socketcan:" << "PLUGIN:INTERFACE";
    QTest::newRow("bus without plugin") << "--can0 :can0" << "PLUGIN:INTERFACE";
    QTest::newRow("mac of five bytes") << "--mac 02:00:00:00:01" << "mac";
    // The bytes are hexadecimal, so 100 is 256 and does not fit in one.
    QTest::newRow("mac with a long byte") << "--mac 02:00:00:00:01:100" << "mac";
    // This row and the next lie just outside the accepted range of 1 to 1000.
    QTest::newRow("batch 0") << "--batch 0" << "batch";
    QTest::newRow("batch 1001") << "--batch 1001" << "batch";
    QTest::newRow("batch-wait negative") << "--batch-wait -1" << "batch-wait";
    QTest::newRow("config port 0") << "--config-port 0" << "config-port";
    QTest::newRow("config port 65536") << "--config-port 65536" << "config-port";
    QTest::newRow("generate channel 2") << "--generate 2:10" << "generate";
    QTest::newRow("generate without rate") << "--generate 0" << "generate";
    QTest::newRow("generate rate 0") << "--generate 0:0" << "generate";
    QTest::newRow("generate rate too high") << "--generate 0:100001" << "generate";
    // 800 is one above the largest standard identifier. It is refused and not taken as an extended
    // one, so a large value alone does not make a short identifier extended.
    QTest::newRow("generate std id above 7FF") << "--generate 0:10:800" << "generate";
    // 0x20000000 is 2 to the power of 29, one above the largest extended identifier, 0x1FFFFFFF.
    QTest::newRow("generate ext id above 29 bits") << "--generate 0:10:20000000" << "generate";
    QTest::newRow("generate id with prefix") << "--generate 0:10:0x12" << "generate";
    QTest::newRow("count without generator") << "--generate-count 5" << "--generate";
    QTest::newRow("count 0") << "--generate 0:10 --generate-count 0" << "generate-count";
}

void TestGatewayOptions::refused()
{
    QFETCH(QString, line);
    QFETCH(QString, names);
    const ParsedCommandLine parsed = Parse(line);
    QCOMPARE(parsed.action, ParsedCommandLine::Fail);
    // The match is case-sensitive and looks for one word, so a message may be reworded as long as
    // it keeps that word as the table spells it.
    QVERIFY2(parsed.error.contains(names), qPrintable(parsed.error));
}

void TestGatewayOptions::generatorCounts()
{
    GeneratorChoice choice;
    choice.rate = 100;
    emulator::FrameSource unbounded(choice);
    // Times are in nanoseconds and the first frame is due at once. At 100 frames a second another
    // follows every 10000000, so 9999999 still gives 1, 10000000 gives 2, and a full second gives
    // 1 + 100 = 101.
    QCOMPARE(unbounded.DueBy(0), quint64(1));
    QCOMPARE(unbounded.DueBy(9999999), quint64(1));
    QCOMPARE(unbounded.DueBy(10000000), quint64(2));
    QCOMPARE(unbounded.DueBy(1000000000), quint64(101));
    choice.count = 50;
    emulator::FrameSource bounded(choice);
    // The same second would make 101 frames due; the count caps it at 50.
    QCOMPARE(bounded.DueBy(1000000000), quint64(50));
    for (int i = 0; i < 50; ++i) {
        // Asking what is due uses nothing up: although all 50 were due above, the source is
        // exhausted only after Next has been called 50 times.
        QVERIFY(!bounded.Exhausted());
        bounded.Next();
    }
    QVERIFY(bounded.Exhausted());
}

void TestGatewayOptions::generatorIdentifiers()
{
    GeneratorChoice choice;
    choice.rate = 1;
    choice.ids = GeneratorChoice::Increment;
    emulator::FrameSource counting(choice);
    // The loop runs one step past the 0x800 standard identifiers, so the last frame, i = 0x800,
    // must wrap to identifier 0.
    for (quint32 i = 0; i < 0x801; ++i) {
        const protocol::BusFrame frame = counting.Next();
        QCOMPARE(frame.id, i % 0x800);
        QVERIFY(!frame.extended);
        QCOMPARE(frame.dlc, 8);
        // The last two bytes carry the running number, high byte first: frame 0x123 ends in 01 23.
        // The number does not wrap with the identifier, so frame 0x800 has identifier 0 but ends
        // in 08 00.
        QCOMPARE(frame.data[7], std::uint8_t(i));
        QCOMPARE(frame.data[6], std::uint8_t(i >> 8));
    }
    choice.ids = GeneratorChoice::Random;
    emulator::FrameSource random(choice);
    // Only the upper limit is checked, since random identifiers may repeat and come in no fixed
    // order.
    for (int i = 0; i < 1000; ++i)
        QVERIFY(random.Next().id <= 0x7FF);
}

QTEST_GUILESS_MAIN(TestGatewayOptions)
#include "tst_gatewayoptions.moc"
