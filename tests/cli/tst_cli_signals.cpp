// SPDX-License-Identifier: GPL-3.0-or-later
#include "AcceptanceFilter.h"
#include "CliRun.h"
#include "TestFiles.h"
#include "DbcReader.h"
#include "FrameDecoder.h"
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
    void decodePassesErrorFramesAndPadsNoTime();
    void decodeReadsEveryFormat_data();
    void decodeReadsEveryFormat();
    void decodeTakesCanFdLines_data();
    void decodeTakesCanFdLines();
    void decodeRefuses_data();
    void decodeRefuses();
    void dbcShowsWhatWasRead();
    void dbcShowsTheComments();
    void dbcDrawsTheLayout_data();
    void dbcDrawsTheLayout();
    void dbcDrawsEveryByteOfAnFdFrame();
    void dumpDecodesOnTheScreenOnly();
    void dumpTakesAChannelByItsGateway();
    void filterPassesTheMessages_data();
    void filterPassesTheMessages();
    void filterPassesWhatDecodingTakes_data();
    void filterPassesWhatDecodingTakes();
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
    return testsupport::WriteFile(folder->path(), name, text);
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
    // The comment is a line of no frame, named and counted.
    QCOMPARE(result.errors, "corvane-cli decode: " + log + ":2: a log line starts with '(' and a time stamp (character 1); skipped\n"
                            "corvane-cli decode: 5 frames decoded, 1 lines skipped\n");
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

// An error frame is a frame of the log, passed through; dump -t z's times,
// padded with zeros, are numbers in JSON.
void TestCliSignals::decodePassesErrorFramesAndPadsNoTime()
{
    const QString dbc = Write("engine.dbc", Engine);
    const QString log = Write("errors.log", "(001.500000) can0 20000080#0000000000000000\n"
                                            "(002.000000) can0 123#1027500100000000\n");
    clitest::CliResult result = RunCli({QStringLiteral("decode"), QStringLiteral("--dbc"), dbc, log});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, QByteArray("(001.500000) can0 20000080#0000000000000000\n"
                                       "(002.000000) can0 123#1027500100000000  Engine: Speed=100 km/h Temp=40 degC Gear=First\n"));
    result = RunCli({QStringLiteral("decode"), QStringLiteral("--json"), QStringLiteral("--dbc"), dbc, log});
    QCOMPARE(result.exitCode, 0);
    const QList<QByteArray> lines = result.output.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QJsonParseError error{};
    const QJsonObject first = QJsonDocument::fromJson(lines[0], &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, lines[0].constData());
    QCOMPARE(first["time"].toDouble(), 1.5);
    QCOMPARE(first["error"].toBool(), true);
    QCOMPARE(first["id"].toInt(), 0x80);
    QVERIFY(!first.contains("message"));
    QCOMPARE(QJsonDocument::fromJson(lines[1]).object()["time"].toDouble(), 2.0);
}

void TestCliSignals::decodeReadsEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("ASC") << "asc";
    QTest::newRow("BLF") << "blf";
    QTest::newRow("TRC") << "trc";
}

// The same frames in another format decode to the same values, the format
// told by the file's content.
void TestCliSignals::decodeReadsEveryFormat()
{
    QFETCH(QString, format);
    Write("engine.dbc", Engine);
    Write("body.dbc", Body);
    const QString log = Write("run.log", QByteArray(Log).replace("; a comment line\n", ""));
    const QString other = folder->filePath("run.data");
    QCOMPARE(RunCli({QStringLiteral("convert"), QStringLiteral("--to"), format, log, other}).exitCode, 0);
    const QStringList decode{QStringLiteral("decode"), QStringLiteral("--json"), QStringLiteral("--dbc"),
                             QStringLiteral("can0=") + folder->filePath("engine.dbc"), QStringLiteral("--dbc"),
                             QStringLiteral("can1=") + folder->filePath("body.dbc")};
    const clitest::CliResult expected = RunCli(QStringList(decode) << log);
    const clitest::CliResult result = RunCli(QStringList(decode) << other);
    QCOMPARE(result.errors, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, expected.output);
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
    QTest::newRow("a database with a warning is used")
        << "decode --dbc %BROKEN% %LOG%" << 0
        << "corvane-cli decode: %BROKEN%:4:14: warning: expected '|', found '8'; statement skipped\n";
    QTest::newRow("--strict-dbc refuses it")
        << "decode --strict-dbc --dbc %BROKEN% %LOG%" << 1
        << "corvane-cli decode: %BROKEN%:4:14: error: expected '|', found '8'; statement skipped\n"
           "corvane-cli decode: %BROKEN% holds 1 error (--strict-dbc takes every warning as one): refused; "
           "'corvane-cli dbc %BROKEN%' shows what was read\n";
    QTest::newRow("a database with an error")
        << "decode --dbc %REFUSED% %LOG%" << 1
        << "corvane-cli decode: %REFUSED%:4:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %REFUSED% holds 1 error: refused; 'corvane-cli dbc %REFUSED%' shows what was read\n";
    QTest::newRow("the first ten faults and how many more")
        << "decode --dbc %MANY% %LOG%" << 1
        << "corvane-cli decode: %MANY%:2:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:3:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:4:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:5:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:6:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:7:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:8:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:9:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:10:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%:11:1: error: 'abc' is no statement of a DBC file\n"
           "corvane-cli decode: %MANY%: and 15 more errors and 1 more warning\n"
           "corvane-cli decode: %MANY% holds 25 errors: refused; 'corvane-cli dbc %MANY%' shows what was read\n";
    QTest::newRow("a DBC that is a folder") << "decode --dbc %FOLDER% %LOG%" << 1
                                            << "corvane-cli decode: cannot read %FOLDER%: it is a directory\n";
    QTest::newRow("no file after the channel") << "decode --dbc can0= %LOG%" << 2
                                               << "corvane-cli decode: --dbc: 'can0=' names no DBC file after its '='\n"
                                                  "Try 'corvane-cli decode --help'.\n";
    QTest::newRow("a file for a channel that the log does not have")
        << "decode --dbc can0=%ENGINE% --dbc 127.0.0.111/can1=%BODY% %LOG%" << 0
        << "corvane-cli decode: warning: no frame of the log was on g0.111c1, which --dbc gave a file for; "
           "its interfaces: can0, can1\n";
    QTest::newRow("a line that is no log line is skipped") << "decode --dbc %ENGINE% %BADLOG%" << 0
                                                           << "corvane-cli decode: %BADLOG%:2: an identifier is 3 hex digits (standard) or 8 (extended), "
                                                              "then '#' (character 30); skipped\n"
                                                              "corvane-cli decode: 1 frames decoded, 1 lines skipped\n";
    QTest::newRow("--strict-log stops at it") << "decode --strict-log --dbc %ENGINE% %BADLOG%" << 1
                                              << "corvane-cli decode: %BADLOG%:2: an identifier is 3 hex digits (standard) or 8 (extended), "
                                                 "then '#' (character 30)\n";
    QTest::newRow("/dev/zero as a log") << "decode --dbc %ENGINE% /dev/zero" << 1
                                        << "corvane-cli decode: /dev/zero: no log of a format corvane reads (candump, asc, blf or trc)\n";
    QTest::newRow("/dev/zero read as candump") << "decode --from candump --dbc %ENGINE% /dev/zero" << 1
                                               << "corvane-cli decode: cannot read /dev/zero: line 1 runs on for more than 16 MB: not a text log\n";
    QTest::newRow("a file of no log format") << "decode --dbc %ENGINE% %ENGINE%" << 1
                                             << "corvane-cli decode: %ENGINE%: no log of a format corvane reads (candump, asc, blf or trc)\n";
    QTest::newRow("a log of no frame that can be read")
        << "decode --dbc %ENGINE% %NOFRAME%" << 1
        << "corvane-cli decode: %NOFRAME%:1: an identifier is 3 hex digits (standard) or 8 (extended), then '#' (character 14); skipped\n"
           "corvane-cli decode: %NOFRAME% holds no frame that could be read as a candump log\n";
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
        {"%REFUSED%", Write("refused.dbc", "VERSION \"\"\nBU_: ECU\nBO_ 1 M: 8 ECU\nabc\n")},
        {"%MANY%", Write("many.dbc", "VERSION \"\"\n" + QByteArray("abc\n").repeated(25) + "BO_ 1 M: 2 ECU\n"
                                     " SG_ A : 8|16@1+ (1,0) [0|0] \"\" ECU\n")},
        {"%FOLDER%", folder->path()},
        {"%LOG%", Write("run.log", QByteArray(Log).replace("; a comment line\n", ""))},
        {"%NOFRAME%", Write("noframe.log", "(1.0) can0 12#\n")},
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
    QCOMPARE(diagnostics[0].toObject()["severity"].toString(), QString("warning"));
    QCOMPARE(diagnostics[0].toObject()["line"].toInt(), 4);
    QCOMPARE(diagnostics[1].toObject()["severity"].toString(), QString("error"));
    QCOMPARE(diagnostics[1].toObject()["message"].toString(), QString("'FOO_' is no statement of a DBC file"));
    QCOMPARE(shown["warnings"].toInt(), 1);
    QCOMPARE(shown["errors"].toInt(), 1);

    // A file with warnings only is used: dbc says how many and exits 0.
    const QString warned = Write("warned.dbc", "VERSION \"\"\nBU_: ECU\nBO_ 1 M: 8 ECU\n SG_ Bad : 8 8@1+ (1,0) [0|0] \"\" ECU\n");
    result = RunCli({QStringLiteral("dbc"), warned});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.output.endsWith((warned + ":4:14: warning: expected '|', found '8'; statement skipped\n" + warned +
                                     ": 1 warning, the rest used\n").toUtf8()),
             result.output.constData());
    result = RunCli({QStringLiteral("dbc"), QStringLiteral("--strict-dbc"), warned});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.output.endsWith((warned + " holds 1 error (--strict-dbc takes every warning as one): refused\n").toUtf8()),
             result.output.constData());
}

// Comments of the file, of a node, a message and a signal (one of two
// lines), in the text under what each is about and in the JSON; a node
// without one is left out of the text.
void TestCliSignals::dbcShowsTheComments()
{
    const QString dbc = Write("comments.dbc", "VERSION \"\"\nBU_: ECU Dash\n"
                                              "BO_ 291 Engine: 8 ECU\n"
                                              " SG_ Speed : 0|16@1+ (0.01,0) [0|655.35] \"km/h\" Dash\n"
                                              "CM_ \"The engine's bus\";\n"
                                              "CM_ BU_ ECU \"Engine control unit\";\n"
                                              "CM_ BO_ 291 \"Sent by the engine\";\n"
                                              "CM_ SG_ 291 Speed \"Road speed,\nfrom the wheels\";\n");
    clitest::CliResult result = RunCli({QStringLiteral("dbc"), dbc});
    QCOMPARE(result.errors, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(QString::fromUtf8(result.output),
             dbc + ": 1 message, 1 signal\n"
                   "  \"The engine's bus\"\n"
                   "  node ECU\n"
                   "    \"Engine control unit\"\n"
                   "\n"
                   "0x123 Engine, 8 bytes, standard, from ECU\n"
                   "  \"Sent by the engine\"\n"
                   "  Speed: 0|16 little-endian unsigned, x0.01 + 0, 0 .. 655.35 km/h, to Dash\n"
                   "    \"Road speed,\n"
                   "     from the wheels\"\n");

    result = RunCli({QStringLiteral("dbc"), QStringLiteral("--json"), dbc});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject shown = QJsonDocument::fromJson(result.output).object();
    QCOMPARE(shown["comment"].toString(), QString("The engine's bus"));
    QCOMPARE(shown["nodes"].toArray(), (QJsonArray{QJsonObject{{"name", "ECU"}, {"comment", "Engine control unit"}},
                                                   QJsonObject{{"name", "Dash"}, {"comment", ""}}}));
    const QJsonObject message = shown["messages"].toArray()[0].toObject();
    QCOMPARE(message["comment"].toString(), QString("Sent by the engine"));
    QCOMPARE(message["signals"].toArray()[0].toObject()["comment"].toString(), QString("Road speed,\nfrom the wheels"));
}

// The tables as cantools dump draws them: each worked out bit by bit for
// the fixture beside it.
void TestCliSignals::dbcDrawsTheLayout_data()
{
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // standard output, or standard error for a refusal
    // Level runs from bit 4 of byte 0 to bit 3 of byte 1.
    QTest::newRow("little-endian")
        << QByteArray("BO_ 1 Little: 2 N\n"
                      " SG_ Flag : 0|1@1+ (1,0) [0|1] \"\" N\n"
                      " SG_ Level : 4|8@1+ (1,0) [0|255] \"\" N\n")
        << "--layout Little" << 0
        << "0x001 Little, 2 bytes, standard, from N\n"
           "\n"
           "                      Bit\n"
           "\n"
           "         7   6   5   4   3   2   1   0\n"
           "       +---+---+---+---+---+---+---+---+\n"
           "     0 |--------------x|   |   |   |<-x|\n"
           " B     +---+---+---+---+---+---+---+---+\n"
           " y                                   +-- Flag\n"
           " t     +---+---+---+---+---+---+---+---+\n"
           " e   1 |   |   |   |   |<--------------|\n"
           "       +---+---+---+---+---+---+---+---+\n"
           "                         +-- Level\n"
           "\n"
           "-- {root}\n"
           "   +-- Flag\n"
           "   +-- Level\n";
    // Temp starts at bit 3 of byte 0 and ends at bit 4 of byte 1; a name
    // stands under the least significant bit.
    QTest::newRow("big-endian")
        << QByteArray("BO_ 2 Big: 2 N\n"
                      " SG_ Nibble : 7|4@0+ (1,0) [0|15] \"\" N\n"
                      " SG_ Temp : 3|8@0+ (1,0) [0|255] \"\" N\n"
                      " SG_ Bit : 9|1@0+ (1,0) [0|1] \"\" N\n")
        << "--layout Big" << 0
        << "0x002 Big, 2 bytes, standard, from N\n"
           "\n"
           "                      Bit\n"
           "\n"
           "         7   6   5   4   3   2   1   0\n"
           "       +---+---+---+---+---+---+---+---+\n"
           "     0 |<-------------x|<--------------|\n"
           " B     +---+---+---+---+---+---+---+---+\n"
           " y                   +-- Nibble\n"
           " t     +---+---+---+---+---+---+---+---+\n"
           " e   1 |--------------x|   |   |<-x|   |\n"
           "       +---+---+---+---+---+---+---+---+\n"
           "                     |           +-- Bit\n"
           "                     +-- Temp\n"
           "\n"
           "-- {root}\n"
           "   +-- Nibble\n"
           "   +-- Temp\n"
           "   +-- Bit\n";
    // Low and Wide share the low nibble of byte 1, drawn X.
    QTest::newRow("multiplexed")
        << QByteArray("BO_ 3 Mux: 2 N\n"
                      " SG_ Mode M : 0|2@1+ (1,0) [0|3] \"\" N\n"
                      " SG_ Low m0 : 8|4@1+ (1,0) [0|15] \"\" N\n"
                      " SG_ Wide m1 : 8|8@1+ (1,0) [0|255] \"\" N\n"
                      "VAL_ 3 Mode 1 \"Wide\" ;\n")
        << "--layout Mux" << 0
        << "0x003 Mux, 2 bytes, standard, from N\n"
           "\n"
           "                      Bit\n"
           "\n"
           "         7   6   5   4   3   2   1   0\n"
           "       +---+---+---+---+---+---+---+---+\n"
           "     0 |   |   |   |   |   |   |<-----x|\n"
           " B     +---+---+---+---+---+---+---+---+\n"
           " y                               +-- Mode\n"
           " t     +---+---+---+---+---+---+---+---+\n"
           " e   1 |<---------------XXXXXXXXXXXXXXX|\n"
           "       +---+---+---+---+---+---+---+---+\n"
           "         |               +-- Low\n"
           "         +-- Wide\n"
           "\n"
           "-- {root}\n"
           "   +-- Mode\n"
           "       +-- 0\n"
           "       |   +-- Low\n"
           "       +-- Wide (1)\n"
           "           +-- Wide\n";
    // Twelve rows take a wider margin for their numbers.
    QTest::newRow("CAN FD, 12 bytes")
        << QByteArray("BO_ 2147483652 Long: 12 N\n"
                      " SG_ Head : 7|8@0+ (1,0) [0|255] \"\" N\n"
                      " SG_ Tail : 88|8@1+ (1,0) [0|255] \"\" N\n"
                      "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\",\"ExtendedCAN_FD\";\n"
                      "BA_ \"VFrameFormat\" BO_ 2147483652 3;\n")
        << "--layout Long" << 0
        << "0x00000004 Long, 12 bytes, extended, from N\n"
           "\n"
           "                       Bit\n"
           "\n"
           "          7   6   5   4   3   2   1   0\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "      0 |<-----------------------------x|\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "                                      +-- Head\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "      1 |   |   |   |   |   |   |   |   |\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "      2 |   |   |   |   |   |   |   |   |\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "      3 |   |   |   |   |   |   |   |   |\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "      4 |   |   |   |   |   |   |   |   |\n"
           " B      +---+---+---+---+---+---+---+---+\n"
           " y    5 |   |   |   |   |   |   |   |   |\n"
           " t      +---+---+---+---+---+---+---+---+\n"
           " e    6 |   |   |   |   |   |   |   |   |\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "      7 |   |   |   |   |   |   |   |   |\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "      8 |   |   |   |   |   |   |   |   |\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "      9 |   |   |   |   |   |   |   |   |\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "     10 |   |   |   |   |   |   |   |   |\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "     11 |<-----------------------------x|\n"
           "        +---+---+---+---+---+---+---+---+\n"
           "          +-- Tail\n"
           "\n"
           "-- {root}\n"
           "   +-- Head\n"
           "   +-- Tail\n";
    QTest::newRow("by the file's short name where a long name replaces it")
        << QByteArray("BO_ 1 Short_0001: 1 N\n"
                      " SG_ Flag : 0|1@1+ (1,0) [0|1] \"\" N\n"
                      "BA_DEF_ BO_ \"SystemMessageLongSymbol\" STRING ;\n"
                      "BA_ \"SystemMessageLongSymbol\" BO_ 1 \"TheWholeNameOfTheMessageIsLongerThan32\";\n")
        << "--layout Short_0001" << 0
        << "0x001 TheWholeNameOfTheMessageIsLongerThan32, 1 bytes, standard, from N\n"
           "\n"
           "                      Bit\n"
           "\n"
           "         7   6   5   4   3   2   1   0\n"
           "       +---+---+---+---+---+---+---+---+\n"
           " B   0 |   |   |   |   |   |   |   |<-x|\n"
           " y     +---+---+---+---+---+---+---+---+\n"
           " t                                   +-- Flag\n"
           " e\n"
           "\n"
           "-- {root}\n"
           "   +-- Flag\n";
    QTest::newRow("no such message") << QByteArray("BO_ 1 Little: 2 N\n") << "--layout Big" << 2
                                     << "corvane-cli dbc: %DBC% has no message Big\nTry 'corvane-cli dbc --help'.\n";
    QTest::newRow("with --json") << QByteArray("BO_ 1 Little: 2 N\n") << "--json --layout Little" << 2
                                 << "corvane-cli dbc: --json and --layout cannot both be given\n"
                                    "Try 'corvane-cli dbc --help'.\n";
}

void TestCliSignals::dbcDrawsTheLayout()
{
    QFETCH(QByteArray, messages);
    QFETCH(QString, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const QString dbc = Write("layout.dbc", "VERSION \"\"\nBU_: N\n" + messages);
    const clitest::CliResult result = RunCli(QStringList{QStringLiteral("dbc")} << arguments.split(' ') << dbc);
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(QString::fromUtf8(result.output), output);
    } else {
        QCOMPARE(result.errors, output.replace("%DBC%", dbc));
        QCOMPARE(result.output, QByteArray());
    }
}

// A 64-byte frame has a row for each byte, numbered in a margin of two
// digits; the name of a signal in its last byte comes last.
void TestCliSignals::dbcDrawsEveryByteOfAnFdFrame()
{
    const QString dbc = Write("fd.dbc", "VERSION \"\"\nBU_: N\n"
                                        "BO_ 2147483653 Full: 64 N\n"
                                        " SG_ Tail : 448|64@1+ (1,0) [0|0] \"\" N\n"
                                        "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\",\"ExtendedCAN_FD\";\n"
                                        "BA_ \"VFrameFormat\" BO_ 2147483653 3;\n");
    const clitest::CliResult result = RunCli({QStringLiteral("dbc"), QStringLiteral("--layout"), QStringLiteral("Full"), dbc});
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = QString::fromUtf8(result.output).split('\n');
    QStringList numbers;
    static const QRegularExpression row(QStringLiteral("^ [ Byte] +([0-9]+) \\|"));
    for (const QString &line : lines)
        if (const QRegularExpressionMatch match = row.match(line); match.hasMatch())
            numbers << match.captured(1);
    QCOMPARE(numbers.size(), 64);
    QCOMPARE(numbers.front(), QString("0"));
    QCOMPARE(numbers.back(), QString("63"));
    const QStringList end{"     55 |   |   |   |   |   |   |   |   |",
                          "        +---+---+---+---+---+---+---+---+",
                          "     56 |------------------------------x|",
                          "        +---+---+---+---+---+---+---+---+",
                          "     57 |-------------------------------|"};
    QCOMPARE(lines.mid(lines.indexOf(end[0]), end.size()), end);
    const QStringList last{"     63 |<------------------------------|",
                           "        +---+---+---+---+---+---+---+---+",
                           "          +-- Tail",
                           "",
                           "-- {root}",
                           "   +-- Tail",
                           ""};
    QCOMPARE(lines.mid(lines.size() - last.size()), last);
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

// --dbc ADDRESS:PORT/canN names a channel as the dump's arguments do; a
// channel that the dump does not take is refused before anything is bound.
void TestCliSignals::dumpTakesAChannelByItsGateway()
{
    const QString dbc = Write("engine.dbc", Engine);
    testsupport::UdpPeer gateway(2);
    const quint16 hostPort = testsupport::FreeUdpPort();
    const QString port = QString::number(gateway.Port());
    const QStringList common = Args("dump -a 127.0.0.1 -n 1 -p") << port << "-P" << QString::number(hostPort);

    clitest::CliResult refused = RunCli(QStringList(common) << "--dbc" << "can7=" + dbc);
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.errors, "corvane-cli dump: --dbc can7=...: this dump takes no such channel; it takes can0 (127.0.0.1:" +
                                 port + "/can0), can1 (127.0.0.1:" + port + "/can1)\nTry 'corvane-cli dump --help'.\n");

    clitest::CliProcess dump(QStringList(common) << "--dbc" << "127.0.0.1:" + port + "/can1=" + dbc);
    QVERIFY(dump.WaitUntilBound(hostPort));
    QVERIFY(gateway.Send(QByteArray::fromHex("08000001231027500100000000"), hostPort, 1));
    const clitest::CliResult result = dump.Finish();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, QByteArray("  can1  123   [8]  10 27 50 01 00 00 00 00  Engine: Speed=100 km/h Temp=40 degC Gear=First\n"));
}

void TestCliSignals::filterPassesTheMessages_data()
{
    QTest::addColumn<QString>("messages");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // standard output, or standard error for a refusal
    // EEC1 is J1939 (group F004): its frames come from every source address
    // (bits 7..0) with every priority (bits 28..26). A dual filter sees bits
    // 28..13 of an extended identifier, so bits 12..0 pass free.
    QTest::newRow("a J1939 message")
        << "EEC1" << 0
        << "Messages: EEC1 x[xx00]F004xx\n"
           "single mode: code 07802000, mask E00007FF\n"
           "  passes pattern x[xx00]F004xx (2048 ids); no other identifier passes\n"
           "dual mode: code 07800780, mask E000E000 (best effort)\n"
           "  both filters pass pattern x[xx00]F0[000x]xxx (65536 ids); 63488 other identifiers pass\n"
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

// The filters that filter make --dbc prints pass every frame that decoding
// takes for the J1939 message, whatever its priority and source address
// (and, below PDU format 240, its destination), and in single mode no
// frame of another group.
void TestCliSignals::filterPassesWhatDecodingTakes_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<uint>("id");
    QTest::addColumn<bool>("passes");
    // EEC1: group F004, PDU format 240, the specific byte part of the group.
    QTest::newRow("EEC1 as the file gives it") << "EEC1" << 0x0CF004FEu << true;
    QTest::newRow("EEC1 at priority 0") << "EEC1" << 0x00F004FEu << true;
    QTest::newRow("EEC1 at priority 7 from 00") << "EEC1" << 0x1CF00400u << true;
    QTest::newRow("EEC1 at priority 6 from 17") << "EEC1" << 0x18F00417u << true;
    QTest::newRow("group F005") << "EEC1" << 0x0CF005FEu << false;
    QTest::newRow("EEC1's group on data page 1") << "EEC1" << 0x0DF004FEu << false;
    // RQST: group EA00, PDU format 234, so the specific byte is a destination.
    QTest::newRow("RQST as the file gives it") << "RQST" << 0x18EA00FEu << true;
    QTest::newRow("RQST at priority 3 to 25 from 31") << "RQST" << 0x0CEA2531u << true;
    QTest::newRow("RQST at priority 0 to all from 00") << "RQST" << 0x00EAFF00u << true;
    QTest::newRow("group EB00") << "RQST" << 0x18EB00FEu << false;
    QTest::newRow("RQST's group with the reserved bit") << "RQST" << 0x1AEA00FEu << false;
}

void TestCliSignals::filterPassesWhatDecodingTakes()
{
    QFETCH(QString, message);
    QFETCH(uint, id);
    QFETCH(bool, passes);
    const QByteArray text = "VERSION \"\"\nBU_: ECU\n"
                            "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
                            "BO_ 2364540158 EEC1: 8 ECU\n"
                            " SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" ECU\n"
                            "BO_ 2565472510 RQST: 3 ECU\n"
                            " SG_ Group : 0|24@1+ (1,0) [0|16777215] \"\" ECU\n"
                            "BA_ \"VFrameFormat\" BO_ 2364540158 3;\n"
                            "BA_ \"VFrameFormat\" BO_ 2565472510 3;\n";
    const dbc::ReadResult read = dbc::ReadDbc(std::string_view(text.constData(), std::size_t(text.size())));
    QVERIFY(!read.HasErrors());
    const dbc::FrameDecoder decoder(read.database);
    QCOMPARE(decoder.Find(id, true) == read.database.Find(message.toStdString()), passes);

    const clitest::CliResult result = RunCli(Args("filter make --dbc") << Write("j1939.dbc", text) << message);
    QCOMPARE(result.exitCode, 0);
    const QRegularExpression setting(QStringLiteral("^(single|dual) mode: code ([0-9A-F]{8}), mask ([0-9A-F]{8})"),
                                     QRegularExpression::MultilineOption);
    protocol::BusFrame frame;
    frame.extended = true;
    frame.dlc = 8;
    frame.id = id;
    int settings = 0;
    for (QRegularExpressionMatchIterator it = setting.globalMatch(QString::fromUtf8(result.output)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool dual = match.captured(1) == "dual";
        const protocol::AcceptanceFilter filter{match.captured(2).toUInt(nullptr, 16), match.captured(3).toUInt(nullptr, 16),
                                                dual};
        ++settings;
        if (dual) // best effort: it may pass more
            QVERIFY(!passes || filter.Accepts(frame));
        else
            QCOMPARE(filter.Accepts(frame), passes);
    }
    QCOMPARE(settings, 2);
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
    QTest::newRow("no such message") << "can0 Nope" << "%DBC% has no message Nope";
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
    QCOMPARE(result.errors, "corvane-cli send: " + error.replace("%DBC%", dbc) + "\nTry 'corvane-cli send --help'.\n");
    QCOMPARE(result.exitCode, 2);
    QVERIFY(gateway.Settle());
    QCOMPARE(gateway.Arrivals().size(), 0);
}

QTEST_GUILESS_MAIN(TestCliSignals)
#include "tst_cli_signals.moc"
