// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "UdpPeer.h"

#include <QtTest>

using clitest::Args;
using clitest::RunCli;

// decode, dbc and send --dbc as a user runs them: a small DBC file, a log,
// the output compared with literal text, a fake gateway that records what
// send puts on the wire.
class TestCliSignals : public QObject {
    Q_OBJECT

private slots:
    void init();
    void decodeWritesEachForm_data();
    void decodeWritesEachForm();
    void decodeFollowsStandardInput();
    void decodeTakesCanFdLines_data();
    void decodeTakesCanFdLines();
    void decodeRefuses_data();
    void decodeRefuses();
    void dbcShowsWhatWasRead();
    void dumpDecodesOnTheScreenOnly();
    void filterPassesTheMessages_data();
    void filterPassesTheMessages();
    void sendEncodesTheMessage_data();
    void sendEncodesTheMessage();
    void sendRefusesBeforeSending_data();
    void sendRefusesBeforeSending();

private:
    QString Write(const QString &name, const QByteArray &text);

    std::unique_ptr<QTemporaryDir> folder;
};

namespace {

const char Engine[] = "VERSION \"\"\nBU_: ECU Dash\n"
                      "BO_ 291 Engine: 8 ECU\n"
                      " SG_ Speed : 0|16@1+ (0.01,0) [0|655.35] \"km/h\" Dash\n"
                      " SG_ Temp : 16|8@1+ (1,-40) [-40|215] \"degC\" Dash\n"
                      " SG_ Gear : 24|4@1+ (1,0) [0|15] \"\" Dash\n"
                      "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n"
                      "BA_ \"GenMsgCycleTime\" BO_ 291 100;\n"
                      "VAL_ 291 Gear 0 \"Neutral\" 1 \"First\" 2 \"Second\" ;\n";

const char Body[] = "VERSION \"\"\nBU_: BCM\n"
                    "BO_ 2147484416 Doors: 1 BCM\n" // 0x300, extended
                    " SG_ Open : 0|1@1+ (1,0) [0|1] \"\" BCM\n";

// Messages that cannot go out as given: a CAN FD one of 64 bytes.
const char Traps[] = "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\","
                     "\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\",\"reserved\","
                     "\"reserved\",\"reserved\",\"reserved\",\"StandardCAN_FD\",\"ExtendedCAN_FD\";\n"
                     "BO_ 1024 Long: 64 ECU\n"
                     " SG_ Far : 80|16@1+ (1,0) [0|0] \"\" Dash\n"
                     "BA_ \"VFrameFormat\" BO_ 1024 14;\n";

// A frame of Engine, one of no message, a remote frame, a frame of Engine
// too short for Gear on can1 and an extended one for the body's file.
const char Log[] = "(1702720000.100000) can0 123#1027500100000000\n"
                   "; a comment line\n"
                   "(1702720000.200000) can0 124#01\n"
                   "(1702720000.250000) can0 123#R\n"
                   "(1702720000.300000) can1 123#102750\n"
                   "(1702720000.400000) can1 00000300#01\n";

QByteArray Hex(const QList<QByteArray> &records)
{
    QByteArray hex;
    for (const QByteArray &record : records)
        hex += (hex.isEmpty() ? "" : " ") + record.toHex().toUpper();
    return hex;
}

} // namespace

void TestCliSignals::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

QString TestCliSignals::Write(const QString &name, const QByteArray &text)
{
    QFile file(folder->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

void TestCliSignals::decodeWritesEachForm_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("one file for every channel")
        << "--dbc engine.dbc"
        << QByteArray("(1702720000.100000) can0 123#1027500100000000  Engine: Speed=100 km/h Temp=40 degC Gear=First\n"
                      "(1702720000.200000) can0 124#01\n"
                      "(1702720000.250000) can0 123#R\n"
                      "(1702720000.300000) can1 123#102750  Engine: Speed=100 km/h Temp=40 degC Gear=?\n"
                      "(1702720000.400000) can1 00000300#01\n");
    QTest::newRow("one file each")
        << "--dbc can0=engine.dbc --dbc can1=body.dbc"
        << QByteArray("(1702720000.100000) can0 123#1027500100000000  Engine: Speed=100 km/h Temp=40 degC Gear=First\n"
                      "(1702720000.200000) can0 124#01\n"
                      "(1702720000.250000) can0 123#R\n"
                      "(1702720000.300000) can1 123#102750\n"
                      "(1702720000.400000) can1 00000300#01  Doors: Open=1\n");
    QTest::newRow("csv")
        << "--csv --dbc engine.dbc"
        << QByteArray("time,channel,identifier,message,signal,value,unit,label\r\n"
                      "1702720000.100000,can0,123,Engine,Speed,100,km/h,\r\n"
                      "1702720000.100000,can0,123,Engine,Temp,40,degC,\r\n"
                      "1702720000.100000,can0,123,Engine,Gear,1,,First\r\n"
                      "1702720000.300000,can1,123,Engine,Speed,100,km/h,\r\n"
                      "1702720000.300000,can1,123,Engine,Temp,40,degC,\r\n"
                      "1702720000.300000,can1,123,Engine,Gear,,,\r\n");
    QTest::newRow("json")
        << "--json --dbc can1=body.dbc"
        << QByteArray("{\"time\":1702720000.100000,\"channel\":\"can0\",\"id\":291,\"extended\":false,\"data\":\"1027500100000000\"}\n"
                      "{\"time\":1702720000.200000,\"channel\":\"can0\",\"id\":292,\"extended\":false,\"data\":\"01\"}\n"
                      "{\"time\":1702720000.250000,\"channel\":\"can0\",\"id\":291,\"extended\":false,\"remote\":true,\"data\":\"\"}\n"
                      "{\"time\":1702720000.300000,\"channel\":\"can1\",\"id\":291,\"extended\":false,\"data\":\"102750\"}\n"
                      "{\"time\":1702720000.400000,\"channel\":\"can1\",\"id\":768,\"extended\":true,\"data\":\"01\","
                      "\"message\":\"Doors\",\"signals\":{\"Open\":{\"value\":1}}}\n");
}

void TestCliSignals::decodeWritesEachForm()
{
    QFETCH(QString, options);
    QFETCH(QByteArray, output);
    Write("engine.dbc", Engine);
    Write("body.dbc", Body);
    const QString log = Write("run.log", Log);
    QStringList arguments{QStringLiteral("decode")};
    for (const QString &word : options.split(' '))
        arguments << (word.endsWith(".dbc") ? word.section('=', 0, -2) + (word.contains('=') ? "=" : "") +
                                                  folder->filePath(word.section('=', -1))
                                            : word);
    const clitest::CliResult result = RunCli(arguments << log);
    QCOMPARE(result.errors, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, output);
}

// A log that arrives through a pipe is decoded as it comes: the first
// frame's line is out before the input ends.
void TestCliSignals::decodeFollowsStandardInput()
{
    const QString dbc = Write("engine.dbc", Engine);
    QProcess pipe;
    pipe.start(clitest::CliProgram(), {QStringLiteral("decode"), QStringLiteral("--dbc"), dbc, QStringLiteral("-")});
    QVERIFY(pipe.waitForStarted());
    pipe.write("(1702720000.100000) can0 123#1027500100000000\n");
    QTRY_VERIFY_WITH_TIMEOUT(pipe.canReadLine(), 10000);
    QCOMPARE(pipe.readLine(), QByteArray("(1702720000.100000) can0 123#1027500100000000  Engine: Speed=100 km/h Temp=40 degC Gear=First\n"));
    pipe.write("(1702720000.200000) can0 123#0000280200000000\n");
    pipe.closeWriteChannel();
    QVERIFY(pipe.waitForFinished(10000));
    QCOMPARE(pipe.exitCode(), 0);
    QCOMPARE(pipe.readAll(), QByteArray("(1702720000.200000) can0 123#0000280200000000  Engine: Speed=0 km/h Temp=0 degC Gear=Second\n"));
}

void TestCliSignals::decodeTakesCanFdLines_data()
{
    // Long's Far is bytes 10..11 of 64: 0x1234. Eight bytes are too few for
    // it; Engine decodes from a CAN FD frame as from a classic one.
    const QByteArray longData = "00000000000000000000" "3412" + QByteArray(104, '0');
    const QByteArray log = "(1702720000.100000) can0 400##1" + longData + "\n"
                           "(1702720000.200000) can0 400##00000000000000000\n"
                           "(1702720000.300000) can0 123##31027500100000000 R\n";
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("text") << "" << log
                          << "(1702720000.100000) can0 400##1" + longData + "  Long: Far=4660\n"
                             "(1702720000.200000) can0 400##00000000000000000  Long: Far=?\n"
                             "(1702720000.300000) can0 123##31027500100000000 R  Engine: Speed=100 km/h Temp=40 degC Gear=First\n";
    QTest::newRow("json") << "--json" << log
                          << "{\"time\":1702720000.100000,\"channel\":\"can0\",\"id\":1024,\"extended\":false,\"fd\":true,"
                             "\"brs\":true,\"data\":\"" + longData + "\",\"message\":\"Long\",\"signals\":{\"Far\":{\"value\":4660}}}\n"
                             "{\"time\":1702720000.200000,\"channel\":\"can0\",\"id\":1024,\"extended\":false,\"fd\":true,"
                             "\"data\":\"0000000000000000\",\"message\":\"Long\",\"signals\":{},\"missing\":[\"Far\"]}\n"
                             "{\"time\":1702720000.300000,\"channel\":\"can0\",\"id\":291,\"extended\":false,\"fd\":true,"
                             "\"brs\":true,\"esi\":true,\"data\":\"1027500100000000\",\"message\":\"Engine\",\"signals\":{"
                             "\"Speed\":{\"value\":100,\"unit\":\"km/h\"},\"Temp\":{\"value\":40,\"unit\":\"degC\"},"
                             "\"Gear\":{\"value\":1,\"label\":\"First\"}}}\n";
    QTest::newRow("csv") << "--csv" << log
                         << QByteArray("time,channel,identifier,message,signal,value,unit,label\r\n"
                                       "1702720000.100000,can0,400,Long,Far,4660,,\r\n"
                                       "1702720000.200000,can0,400,Long,Far,,,\r\n"
                                       "1702720000.300000,can0,123,Engine,Speed,100,km/h,\r\n"
                                       "1702720000.300000,can0,123,Engine,Temp,40,degC,\r\n"
                                       "1702720000.300000,can0,123,Engine,Gear,1,,First\r\n");
}

// decode reads candump's CAN FD lines and decodes the messages of up to 64
// bytes that they carry.
void TestCliSignals::decodeTakesCanFdLines()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, output);
    const QString dbc = Write("fd.dbc", QByteArray(Engine) + Traps);
    QStringList arguments{QStringLiteral("decode")};
    if (!form.isEmpty())
        arguments << form;
    const clitest::CliResult result = RunCli(arguments << QStringLiteral("--dbc") << dbc << Write("fd.log", log));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, output);
}

void TestCliSignals::decodeRefuses_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errors");
    QTest::newRow("no database") << "decode %LOG%" << 2
                                 << "corvane-cli decode: a DBC file is needed: --dbc FILE\nTry 'corvane-cli decode --help'.\n";
    QTest::newRow("two forms") << "decode --csv --json --dbc %ENGINE% %LOG%" << 2
                               << "corvane-cli decode: --csv and --json cannot both be given\nTry 'corvane-cli decode --help'.\n";
    QTest::newRow("two files for one channel")
        << "decode --dbc can0=%ENGINE% --dbc can0=%BODY% %LOG%" << 2
        << "corvane-cli decode: --dbc: two files for can0 (%ENGINE% and %BODY%)\nTry 'corvane-cli decode --help'.\n";
    QTest::newRow("a database with an error")
        << "decode --dbc %BROKEN% %LOG%" << 1
        << "corvane-cli decode: %BROKEN%:4:14: error: expected '|', found '8'\n"
           "corvane-cli decode: %BROKEN% holds 1 error; 'corvane-cli dbc %BROKEN%' shows what was read\n";
    QTest::newRow("a line that is no log line") << "decode --dbc %ENGINE% %BADLOG%" << 1
                                                << "corvane-cli decode: %BADLOG%:2: an identifier is 3 hex digits (standard) or 8 (extended), "
                                                   "then '#' (character 30)\n";
    QTest::newRow("a log that is not there") << "decode --dbc %ENGINE% %MISSING%" << 1
                                              << "corvane-cli decode: cannot read %MISSING%: No such file or directory\n";
    QTest::newRow("standard output that takes nothing") << "decode --dbc %ENGINE% %LOG% >/dev/full" << 1
                                                         << "corvane-cli decode: cannot write to standard output: No space left on device\n";
}

void TestCliSignals::decodeRefuses()
{
    QFETCH(QString, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, errors);
    const QMap<QString, QString> files{
        {"%ENGINE%", Write("engine.dbc", Engine)},
        {"%BODY%", Write("body.dbc", Body)},
        {"%BROKEN%", Write("broken.dbc", "VERSION \"\"\nBU_: ECU\nBO_ 1 M: 8 ECU\n SG_ Bad : 8 8@1+ (1,0) [0|0] \"\" ECU\n")},
        {"%LOG%", Write("run.log", Log)},
        {"%BADLOG%", Write("bad.log", "(1702720000.100000) can0 123#00\n(1702720000.200000) can0 1234#00\n")},
        {"%MISSING%", folder->filePath("none.log")}};
    bool full = false;
    QStringList words;
    for (QString word : arguments.split(' ')) {
        if (word == ">/dev/full") {
            full = true;
            continue;
        }
        for (auto it = files.begin(); it != files.end(); ++it) {
            word.replace(it.key(), it.value());
            errors.replace(it.key(), it.value());
        }
        words << word;
    }
    const clitest::CliResult result = RunCli(words, 30000, [&](QProcess &process) {
        if (full)
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
    });
    QCOMPARE(result.errors, errors);
    QCOMPARE(result.exitCode, exitCode);
}

void TestCliSignals::dbcShowsWhatWasRead()
{
    const QString engine = Write("engine.dbc", Engine);
    clitest::CliResult result = RunCli({QStringLiteral("dbc"), engine});
    QCOMPARE(result.errors, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(QString::fromUtf8(result.output),
             engine + ": 1 message, 3 signals\n"
                      "\n"
                      "0x123 Engine, 8 bytes, standard, every 100 ms, from ECU\n"
                      "  Speed: 0|16 little-endian unsigned, x0.01 + 0, 0 .. 655.35 km/h, to Dash\n"
                      "  Temp: 16|8 little-endian unsigned, x1 - 40, -40 .. 215 degC, to Dash\n"
                      "  Gear: 24|4 little-endian unsigned, x1 + 0, 0 .. 15, to Dash\n"
                      "    values: 0 Neutral, 1 First, 2 Second\n");

    const QString broken =
        Write("broken.dbc", "VERSION \"\"\nBU_: ECU\nBO_ 1 M: 8 ECU\n SG_ Bad : 8 8@1+ (1,0) [0|0] \"\" ECU\nFOO_ 1;\n");
    result = RunCli({QStringLiteral("dbc"), QStringLiteral("--json"), broken});
    QCOMPARE(result.exitCode, 1);
    const QJsonObject shown = QJsonDocument::fromJson(result.output).object();
    QCOMPARE(shown["messages"].toArray().size(), 1);
    const QJsonArray diagnostics = shown["diagnostics"].toArray();
    QCOMPARE(diagnostics.size(), 2);
    QCOMPARE(diagnostics[0].toObject()["severity"].toString(), QString("error"));
    QCOMPARE(diagnostics[0].toObject()["line"].toInt(), 4);
    QCOMPARE(diagnostics[1].toObject()["message"].toString(), QString("unknown keyword 'FOO_'; every such statement skipped"));
}

// dump --dbc decodes what it shows; the log it writes stays plain candump.
void TestCliSignals::dumpDecodesOnTheScreenOnly()
{
    const QString dbc = Write("engine.dbc", Engine);
    testsupport::UdpPeer gateway(2);
    const quint16 hostPort = testsupport::FreeUdpPort();
    const QStringList common = Args("dump -a 127.0.0.1 -n 2 -p") << QString::number(gateway.Port()) << "-P"
                                                                  << QString::number(hostPort) << "--dbc" << dbc;
    const QByteArray engine = QByteArray::fromHex("08000001231027500100000000");
    const QByteArray other = QByteArray::fromHex("01000001240100000000000000");
    {
        clitest::CliProcess dump(common);
        QVERIFY(dump.WaitUntilBound(hostPort));
        QVERIFY(gateway.Send(engine + other, hostPort, 1));
        const clitest::CliResult result = dump.Finish();
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.output, QByteArray("  can1  123   [8]  10 27 50 01 00 00 00 00  Engine: Speed=100 km/h Temp=40 degC Gear=First\n"
                                           "  can1  124   [1]  01\n"));
    }
    const QString log = folder->filePath("plain.log");
    clitest::CliProcess dump(QStringList(common) << "-f" << log);
    QVERIFY(dump.WaitUntilBound(hostPort));
    QVERIFY(gateway.Send(engine + other, hostPort, 0));
    QCOMPARE(dump.Finish().exitCode, 0);
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].endsWith(") can0 123#1027500100000000"), lines[0].constData());
    QVERIFY2(lines[1].endsWith(") can0 124#01"), lines[1].constData());
}

void TestCliSignals::filterPassesTheMessages_data()
{
    QTest::addColumn<QString>("messages");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // standard output, or standard error for a refusal
    // EEC1 is J1939 (group F004): its frames come from every source address.
    QTest::newRow("a J1939 message")
        << "EEC1" << 0
        << "Messages: EEC1 0CF00400-0CF004FF\n"
           "single mode: code 67802000, mask 000007FF\n"
           "  passes pattern 0CF004xx (256 ids: 0x0CF00400-0x0CF004FF); no other identifier passes\n"
           "dual mode: code 67806780, mask 00000000 (best effort)\n"
           "  both filters pass pattern 0CF0[000x]xxx (8192 ids: 0x0CF00000-0x0CF01FFF); 7936 other identifiers pass\n"
           "(in a pattern x is any hex digit, and a digit in brackets is written bit by bit, x any bit)\n";
    QTest::newRow("a standard message")
        << "Engine" << 0
        << "Messages: Engine 123\n"
           "single mode: code 24600000, mask 001FFFFF\n"
           "  passes 0x123; no other identifier passes; data bytes are left free\n"
           "dual mode: code 24602460, mask 001F001F\n"
           "  both filters pass 0x123; no other identifier passes\n";
    QTest::newRow("standard and extended together")
        << "EEC1 Engine" << 2
        << "corvane-cli filter: EEC1 and Engine are of standard and extended frames: one filter passes one kind\n"
           "Try 'corvane-cli filter --help'.\n";
    QTest::newRow("no such message") << "Brakes" << 2
                                     << "corvane-cli filter: %DBC% has no message Brakes\nTry 'corvane-cli filter --help'.\n";
}

void TestCliSignals::filterPassesTheMessages()
{
    QFETCH(QString, messages);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const QString dbc = Write("j1939.dbc", QByteArray(Engine) +
                                               "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
                                               "BO_ 2364540158 EEC1: 8 ECU\n"
                                               " SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" ECU\n"
                                               "BA_ \"VFrameFormat\" BO_ 2364540158 3;\n");
    const clitest::CliResult result = RunCli(Args("filter make --dbc") << dbc << messages.split(' '));
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(result.errors, QString());
        QCOMPARE(QString::fromUtf8(result.output), output);
    } else {
        QCOMPARE(result.errors, output.replace("%DBC%", dbc));
        QCOMPARE(result.output, QByteArray());
    }
}

void TestCliSignals::sendEncodesTheMessage_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QByteArray>("records");
    // FrameInfo (length 8, extended 0x80), identifier, eight data bytes.
    QTest::newRow("numbers and a label") << "can0 Engine Speed=100 Gear=First Temp=20"
                                         << QByteArray("080000012310273C0100000000");
    QTest::newRow("signals not given are 0") << "can0 Engine Gear=2" << QByteArray("08000001230000000200000000");
    QTest::newRow("an extended message, twice")
        << "-n 2 -i 0 can1 Doors Open=1" << QByteArray("81000003000100000000000000 81000003000100000000000000");
}

void TestCliSignals::sendEncodesTheMessage()
{
    QFETCH(QString, arguments);
    QFETCH(QByteArray, records);
    testsupport::UdpPeer gateway(2);
    const QString dbc = Write("all.dbc", QByteArray(Engine) + QByteArray(Body).mid(QByteArray(Body).indexOf("BO_")));
    const clitest::CliResult result =
        RunCli(Args("send -a 127.0.0.1 -p") << QString::number(gateway.Port()) << QStringLiteral("--dbc") << dbc
                                            << arguments.split(' '));
    QCOMPARE(result.errors, QString());
    QCOMPARE(result.exitCode, 0);
    const int channel = arguments.contains("can1") ? 1 : 0;
    QVERIFY(gateway.Settle());
    QCOMPARE(Hex(gateway.Received(channel)), records);
    QCOMPARE(gateway.Received(1 - channel).size(), 0);
}

void TestCliSignals::sendRefusesBeforeSending_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("outside the range") << "can0 Engine Temp=216" << "signal Temp: 216 lies outside its range [-40 .. 215]";
    QTest::newRow("not in the value table")
        << "can0 Engine Gear=Third" << "signal Gear: 'Third' is neither a number nor one of Neutral, First, Second";
    QTest::newRow("no such signal") << "can0 Engine Rpm=1" << "message Engine has no signal Rpm";
    QTest::newRow("no assignment") << "can0 Engine Gear" << "'Gear' is no SIGNAL=VALUE";
    QTest::newRow("a signal given twice") << "can0 Engine Speed=1 Speed=2" << "signal Speed is given twice";
    QTest::newRow("a CAN FD message")
        << "can0 Long Far=1" << "message Long is a CAN FD frame (64 bytes); the gateway carries classic CAN frames only";
}

void TestCliSignals::sendRefusesBeforeSending()
{
    QFETCH(QString, arguments);
    QFETCH(QString, error);
    testsupport::UdpPeer gateway(2);
    const QString dbc = Write("engine.dbc", QByteArray(Engine) + Traps);
    const clitest::CliResult result =
        RunCli(Args("send -a 127.0.0.1 -p") << QString::number(gateway.Port()) << QStringLiteral("--dbc") << dbc
                                            << arguments.split(' '));
    // The refusal, after what the file's reading warned of.
    const QStringList lines = result.errors.split('\n');
    const qsizetype warnings = std::max<qsizetype>(0, lines.size() - 3);
    for (const QString &line : lines.mid(0, warnings))
        QVERIFY2(line.startsWith("corvane-cli send: " + dbc + ":") && line.contains(": warning: "), qPrintable(line));
    QCOMPARE(lines.mid(warnings).join('\n'), "corvane-cli send: " + error + "\nTry 'corvane-cli send --help'.\n");
    QCOMPARE(result.exitCode, 2);
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Arrivals().size(), 0);
}

QTEST_GUILESS_MAIN(TestCliSignals)
#include "tst_cli_signals.moc"
