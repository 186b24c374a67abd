// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>

using clitest::Args;
using clitest::CliGateway;
using clitest::CliProcess;

namespace {

// The lines of a dump -L: time in seconds, channel, frame.
struct Logged {
    double seconds;
    QString channel;
    QString frame;
};

QList<Logged> Parse(const QByteArray &output)
{
    QList<Logged> lines;
    static const QRegularExpression Line(QStringLiteral("^\\((\\d+\\.\\d+)\\) (\\S+) (\\S+)$"));
    for (const QString &line : QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = Line.match(line);
        if (match.hasMatch())
            lines.append({match.captured(1).toDouble(), match.captured(2), match.captured(3)});
    }
    return lines;
}

QString Hex(int value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QStringList Frames(const QList<Logged> &lines)
{
    QStringList frames;
    for (const Logged &line : lines)
        frames << line.channel + QLatin1Char(' ') + line.frame;
    return frames;
}

} // namespace

// corvane-cli play against a gateway process, watched by a dump: a frame
// played on one channel reaches the dump from the other.
class TestCliPlay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void originalTiming_data();
    void originalTiming();
    void speedZeroKeepsOrder();
    void channelsAndSkips_data();
    void channelsAndSkips();
    void anAscLogWithABadLineIsPlayed();
    void malformedLineSendsNothing_data();
    void malformedLineSendsNothing();
    void noFrameSendsNothing_data();
    void noFrameSendsNothing();
    void standardInputIsPlayed();

private:
    QString WriteLog(const QByteArray &text);
    QStringList Play(const QStringList &options);
    std::unique_ptr<CliProcess> StartDump(const QStringList &options);
    // The frames dump saw, sorted, once a marker on each channel shows that
    // everything before it arrived.
    QStringList FramesUpToMarkers(CliProcess &dump);

    std::unique_ptr<CliGateway> gateway;
    std::unique_ptr<QTemporaryDir> directory;
};

void TestCliPlay::init()
{
    gateway = std::make_unique<CliGateway>();
    QVERIFY(gateway->Start({QStringLiteral("--no-pacing")}));
    directory = std::make_unique<QTemporaryDir>();
}

void TestCliPlay::cleanup()
{
    gateway.reset();
    directory.reset();
}

QString TestCliPlay::WriteLog(const QByteArray &text)
{
    const QString path = directory->filePath(QStringLiteral("replay.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

QStringList TestCliPlay::Play(const QStringList &options)
{
    return QStringList{QStringLiteral("play")} + gateway->Options() + options;
}

std::unique_ptr<CliProcess> TestCliPlay::StartDump(const QStringList &options)
{
    auto dump = std::make_unique<CliProcess>(QStringList{QStringLiteral("dump"), QStringLiteral("-L")}
                                             + gateway->Options() + options);
    if (!dump->WaitUntilBound(gateway->HostPort()))
        return nullptr;
    return dump;
}

QStringList TestCliPlay::FramesUpToMarkers(CliProcess &dump)
{
    // Each channel's bus carries a marker after the frames.
    for (const char *marker : {"can0 7FF#", "can1 7FF#"})
        if (clitest::RunCli(QStringList{"send"} + gateway->Options() + Args(marker)).exitCode != 0)
            return {QStringLiteral("(no marker sent)")};
    if (!QTest::qWaitFor([&] { return dump.Output().count("7FF#") == 2; }))
        return {QStringLiteral("(no marker arrived)")};
    QStringList frames = Frames(Parse(dump.Finish(SIGTERM).output));
    frames.removeAll("can0 7FF#");
    frames.removeAll("can1 7FF#");
    frames.sort();
    return frames;
}

void TestCliPlay::originalTiming_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("spanSeconds");
    QTest::newRow("as logged") << QStringList{} << 0.5;
    QTest::newRow("twice as fast") << Args("-s 2") << 0.25;
    QTest::newRow("half as fast") << Args("--speed 0.5") << 1.0;
}

// Frames 100 ms apart in the log keep their spacing, divided by the speed,
// where the dump's kernel time stamps see them. The bounds, in proportion to
// the span, leave room for a busy machine (a late first frame shortens the
// span, a stall lengthens it) and none for a speed half or twice the one
// asked for.
void TestCliPlay::originalTiming()
{
    QFETCH(QStringList, options);
    QFETCH(double, spanSeconds);
    QByteArray log;
    for (int i = 0; i < 6; ++i)
        log += QStringLiteral("(1702720000.%1) can%2 12%3#11\n").arg(i * 100000 + 5, 6, 10, QLatin1Char('0')).arg(i % 2).arg(i).toLatin1();
    const QString path = WriteLog(log);
    const std::unique_ptr<CliProcess> dump = StartDump(Args("-n 6"));
    QVERIFY(dump);
    const clitest::CliResult played = clitest::RunCli(Play(options + QStringList{path}));
    QCOMPARE(played.exitCode, 0);
    const clitest::CliResult result = dump->Finish();
    QCOMPARE(result.exitCode, 0);
    const QList<Logged> lines = Parse(result.output);
    // The two buses are apart: where a busy machine holds the frames back
    // until the next one is due, the gateway may pass on either first.
    const QStringList frames = Frames(lines);
    QCOMPARE(frames.filter(QStringLiteral("can0 ")), (QStringList{"can0 121#11", "can0 123#11", "can0 125#11"}));
    QCOMPARE(frames.filter(QStringLiteral("can1 ")), (QStringList{"can1 120#11", "can1 122#11", "can1 124#11"}));
    const auto seconds = [&](const QString &frame) {
        return std::find_if(lines.cbegin(), lines.cend(), [&](const Logged &line) { return line.frame == frame; })->seconds;
    };
    const double span = seconds(QStringLiteral("125#11")) - seconds(QStringLiteral("120#11"));
    QVERIFY2(span >= spanSeconds * 0.8 && span <= spanSeconds * 1.6, qPrintable(QString::number(span)));
}

// -s 0 sends at once, in the order of the log, over both channels; -l
// plays it again. The two buses are apart, so order is kept per channel.
void TestCliPlay::speedZeroKeepsOrder()
{
    QByteArray log;
    QStringList expected[2];
    // A second apart: played with its timing this would take minutes.
    for (int i = 0; i < 100; ++i) {
        const QString frame = QStringLiteral("%1#%2").arg(Hex(i, 3), Hex(i, 2));
        log += QStringLiteral("(%1.000000) can%2 %3\n").arg(1702720000 + i).arg(i / 50).arg(frame).toLatin1();
        expected[1 - i / 50] << QStringLiteral("can%1 %2").arg(1 - i / 50).arg(frame);
    }
    const QString path = WriteLog(log);
    const std::unique_ptr<CliProcess> dump = StartDump(Args("-n 200"));
    QVERIFY(dump);
    const clitest::CliResult played = clitest::RunCli(Play(Args("-s 0 -l 2") + QStringList{path}));
    QCOMPARE(played.exitCode, 0);
    const clitest::CliResult result = dump->Finish();
    QCOMPARE(result.exitCode, 0);
    const QStringList frames = Frames(Parse(result.output));
    for (int channel = 0; channel < 2; ++channel)
        QCOMPARE(frames.filter(QStringLiteral("can%1 ").arg(channel)), expected[channel] + expected[channel]);
}

void TestCliPlay::channelsAndSkips_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("dumped");
    QTest::addColumn<QString>("skips");
    QTest::newRow("as named") << QStringList{} << QStringList{"can1 001#", "can0 002#"}
                              << "frames skipped in each pass, of interfaces not played (vcan0, slcan3): 2";
    QTest::newRow("one mapped") << Args("--map can1=can0") << QStringList{"can0 001#"}
                                << "frames skipped in each pass, of interfaces not played (vcan0, can1, slcan3): 3";
    QTest::newRow("swapped") << Args("--map can0=can1 --map can1=can0") << QStringList{"can0 001#", "can1 002#"}
                             << "(vcan0, slcan3): 2";
    QTest::newRow("another interface") << Args("--map can0=vcan0") << QStringList{"can1 003#"}
                                       << "(can0, can1, slcan3): 3";
}

// Frames go to the channel their interface names, or the one --map assigns
// it; frames of other interfaces, and error frames, are skipped and counted.
// Lines that do not start with '(' are comments.
void TestCliPlay::channelsAndSkips()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, dumped);
    QFETCH(QString, skips);
    const QString path = WriteLog("# recorded on a bench\n"
                                  "(1.000000) can0 001#\n"
                                  "\n"
                                  "(1.000001) vcan0 003#\n"
                                  "(1.000002) can1 002#\n"
                                  "DROPCOUNT: dropped 1 CAN frame on 'can0' socket (total drops 1)\n"
                                  "(1.000003) slcan3 004#\n"
                                  "(1.000004) can0 20000080#0000000000000000\n");
    const std::unique_ptr<CliProcess> dump = StartDump({});
    QVERIFY(dump);
    const clitest::CliResult played = clitest::RunCli(Play(options + QStringList{path}));
    QCOMPARE(played.exitCode, 0);
    QVERIFY2(played.errors.contains(skips), qPrintable(played.errors));
    QVERIFY2(played.errors.contains("error frames skipped in each pass, which no host sends: 1"), qPrintable(played.errors));
    dumped.sort();
    QCOMPARE(FramesUpToMarkers(*dump), dumped);
}

// A log of another format is played as a candump log is, told by its
// content; a line that cannot be read is named, counted and skipped.
void TestCliPlay::anAscLogWithABadLineIsPlayed()
{
    const QString path = WriteLog("date Sat Dec 16 12:00:00.000 pm 2023\n"
                                  "base hex  timestamps absolute\n"
                                  "   0.000000 1  123             Rx   d 3 0A 0B 0C\n"
                                  "   0.001000 2  125             Rx   d 3 0A\n"
                                  "   0.002000 2  124             Rx   d 1 11\n");
    const std::unique_ptr<CliProcess> dump = StartDump({});
    QVERIFY(dump);
    const clitest::CliResult played = clitest::RunCli(Play({path}));
    QCOMPARE(played.exitCode, 0);
    QVERIFY2(played.errors.startsWith("corvane-cli play: " + path + ":4: "), qPrintable(played.errors));
    QVERIFY2(played.errors.contains("; skipped\n"), qPrintable(played.errors));
    QCOMPARE(FramesUpToMarkers(*dump), (QStringList{"can0 124#11", "can1 123#0A0B0C"}));
}

void TestCliPlay::malformedLineSendsNothing_data()
{
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("says");
    QTest::newRow("frame") << QByteArray("(1.3) can0 123#1") << "--strict-log" << ":4: a data byte is two hex digits (character 17)";
    QTest::newRow("time stamp") << QByteArray("(1,3) can0 123#11") << "--strict-log" << ":4: a time stamp is seconds";
    QTest::newRow("no frame") << QByteArray("(1.3) can0") << "--strict-log" << ":4: a frame follows the interface name";
    QTest::newRow("CAN FD frame, even of an interface not played")
        << QByteArray("(1.3) vcan0 123##01122") << "" << ":4: CAN FD frames cannot be sent through the gateway";
}

// The whole log is read first: with --strict-log a malformed last line, and
// a CAN FD frame in any case, stops the replay as FILE:LINE: reason, and not
// one frame goes out.
void TestCliPlay::malformedLineSendsNothing()
{
    QFETCH(QByteArray, last);
    QFETCH(QString, option);
    QFETCH(QString, says);
    const QString path = WriteLog("(1.0) can0 001#11\n(1.1) can0 002#22\n(1.2) can1 003#33\n" + last + "\n");
    const std::unique_ptr<CliProcess> dump = StartDump({});
    QVERIFY(dump);
    const clitest::CliResult played = clitest::RunCli(Play(option.isEmpty() ? QStringList{path} : QStringList{option, path}));
    QCOMPARE(played.exitCode, 1);
    QVERIFY2(played.errors.contains(path + says), qPrintable(played.errors));
    QCOMPARE(clitest::RunCli(QStringList{"send"} + gateway->Options() + Args("can0 7FF#")).exitCode, 0);
    QVERIFY(dump->WaitForOutput("7FF#"));
    QCOMPARE(Frames(Parse(dump->Finish(SIGTERM).output)), QStringList{"can1 7FF#"});
}

void TestCliPlay::noFrameSendsNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("input"); // given as - on standard input
    QTest::addColumn<QString>("says");
    const QString none = QStringLiteral(" holds no frame to play: a candump log has lines like "
                                        "(1702720000.123456) can0 123#0A0B0C");
    QByteArray binary;
    for (int i = 0; i < 1024; ++i)
        binary += char(i * 7 % 256);
    QTest::newRow("empty file") << QByteArray() << false << "FILE" + none;
    QTest::newRow("binary data") << binary << false << "FILE holds no frame that could be read as a candump log";
    QTest::newRow("empty standard input") << QByteArray() << true << "standard input" + none;
    QTest::newRow("error frames only") << QByteArray("(1.0) can0 20000080#0000000000000000\n") << false
                                       << "FILE holds no frame to play, only 1 error frames";
    QTest::newRow("frames of other interfaces only")
        << QByteArray("(1.0) vcan0 123#11\n(1.1) slcan0 124#11\n") << false
        << "FILE holds no frame of can0 or can1 to play, only 2 of vcan0, slcan0; --map can0=vcan0 plays them on can0";
}

// A file that is no candump log passes as comments line by line; that it
// holds nothing to play is an error that names it, and nothing is sent.
void TestCliPlay::noFrameSendsNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, input);
    QFETCH(QString, says);
    const QString path = WriteLog(content);
    const std::unique_ptr<CliProcess> dump = StartDump({});
    QVERIFY(dump);
    const clitest::CliResult played =
        clitest::RunCli(Play({input ? QStringLiteral("-") : path}), 30000,
                        [&](QProcess &process) { process.setStandardInputFile(path); });
    QCOMPARE(played.exitCode, 1);
    // After the lines it skipped, if any.
    const QString refusal = QStringLiteral("corvane-cli play: ") + says.replace(QLatin1String("FILE"), path) + '\n';
    QVERIFY2(played.errors.endsWith(refusal) && played.errors.count('\n') <= 12, qPrintable(played.errors));
    QCOMPARE(clitest::RunCli(QStringList{"send"} + gateway->Options() + Args("can0 7FF#")).exitCode, 0);
    QVERIFY(dump->WaitForOutput("7FF#"));
    QCOMPARE(Frames(Parse(dump->Finish(SIGTERM).output)), QStringList{"can1 7FF#"});
}

// play - reads the log from standard input, as canplayer does.
void TestCliPlay::standardInputIsPlayed()
{
    const QString path = WriteLog("(1.000000) can0 001#11\n(1.000001) can1 002#22\n");
    const std::unique_ptr<CliProcess> dump = StartDump(Args("-n 2"));
    QVERIFY(dump);
    const clitest::CliResult played = clitest::RunCli(Play({"-s", "0", "-"}), 30000, [&](QProcess &process) {
        process.setStandardInputFile(path);
    });
    QCOMPARE(played.exitCode, 0);
    QVERIFY2(played.errors.isEmpty(), qPrintable(played.errors));
    QStringList frames = Frames(Parse(dump->Finish().output));
    frames.sort();
    QCOMPARE(frames, (QStringList{"can0 002#22", "can1 001#11"}));
}

QTEST_GUILESS_MAIN(TestCliPlay)
#include "tst_cli_play.moc"
