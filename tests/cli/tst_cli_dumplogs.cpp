// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "LogError.h"
#include "LogFormats.h"
#include "UdpPeer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using clitest::Args;
using clitest::CliGateway;
using clitest::CliProcess;
using clitest::FramesOf;

namespace {

// A log of any format as candump lines, read by convert, which refuses it
// at its first line or object that cannot be read.
clitest::CliResult AsCandump(const QString &path)
{
    return clitest::RunCli({"convert", "--strict-log", "--to", "candump", path, "-"});
}

// The frames a generating node of identifier id sent: numbers 0 to count - 1.
QStringList Numbered(int id, int count)
{
    QStringList frames;
    for (int i = 0; i < count; ++i)
        frames << QStringLiteral("%1#%2").arg(id, 3, 16, QLatin1Char('0')).arg(i, 16, 16, QLatin1Char('0')).toUpper();
    return frames;
}

// The seconds of a candump line's time stamp.
double Seconds(const QString &line) { return line.mid(1, 17).toDouble(); }

} // namespace

// dump -l and -f in the formats of the log library, against a gateway
// process: what they write read back by convert frame for frame, each file
// of a cut log whole, a live BLF readable while the dump runs.
class TestCliDumpLogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readBack_data();
    void readBack();
    void otherNamesTakeChannelsInOrder_data();
    void otherNamesTakeChannelsInOrder();
    void cutsIntoWholeLogs_data();
    void cutsIntoWholeLogs();
    void liveBlfIsFlushed();

private:
    void Put(int channel, const QByteArray &recordHex);

    std::unique_ptr<CliGateway> gateway;
};

void TestCliDumpLogs::init()
{
    gateway = std::make_unique<CliGateway>();
    QVERIFY(gateway->Start({QStringLiteral("--no-pacing")}));
}

void TestCliDumpLogs::cleanup() { gateway.reset(); }

void TestCliDumpLogs::Put(int channel, const QByteArray &recordHex)
{
    QVERIFY(testsupport::SendDatagram(QByteArray::fromHex(recordHex), gateway->ChannelPort(channel)));
}

void TestCliDumpLogs::readBack_data()
{
    QTest::addColumn<QStringList>("options"); // FILE: a file in the test's folder
    QTest::addColumn<QString>("written");     // the file's name, a pattern
    QTest::newRow("ASC by extension") << Args("-f FILE.asc") << "^FILE\\.asc$";
    QTest::newRow("BLF by extension") << Args("-f FILE.blf") << "^FILE\\.blf$";
    QTest::newRow("TRC by extension") << Args("-f FILE.trc") << "^FILE\\.trc$";
    QTest::newRow("candump by extension") << Args("-f FILE.log") << "^FILE\\.log$";
    QTest::newRow("--format over the extension") << Args("-f FILE.txt --format blf") << "^FILE\\.txt$";
    QTest::newRow("-l takes the format's extension")
        << Args("-l --format asc") << "^corvane-\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.asc$";
    QTest::newRow("-l, TRC") << Args("-l --format TRC") << "^corvane-\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.trc$";
}

// Frames of both channels, of every kind the gateway carries, come back
// from the file as dump -L shows them, at the times they came.
void TestCliDumpLogs::readBack()
{
    QFETCH(QStringList, options);
    QFETCH(QString, written);
    QTemporaryDir directory;
    options.replaceInStrings(QStringLiteral("FILE"), directory.filePath(QStringLiteral("run")));
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    CliProcess dump(QStringList{"dump", "-n", "6"} + gateway->Options() + options, directory.path());
    QVERIFY(dump.WaitUntilBound(gateway->HostPort()));
    Put(0, "0400000123DEADBEEF00000000");
    Put(0, "C01ABCDEF00000000000000000");
    Put(0, "43000001230000000000000000");
    Put(0, "09000001230102030405060708");
    Put(1, "88123456780102030405060708");
    Put(1, "00000007FF0000000000000000");
    const clitest::CliResult result = dump.Finish();
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    const qint64 end = QDateTime::currentSecsSinceEpoch();
    const QStringList files = QDir(directory.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(written.replace(QStringLiteral("FILE"), QStringLiteral("run"))).match(files[0]).hasMatch(),
             qPrintable(files[0]));
    QVERIFY2(result.errors.contains("logging to "), qPrintable(result.errors));
    QVERIFY2(!result.errors.contains(" on channel "), qPrintable(result.errors));

    const clitest::CliResult read = AsCandump(directory.filePath(files[0]));
    QVERIFY2(read.exitCode == 0, qPrintable(read.errors));
    QCOMPARE(FramesOf(read.output, "can1"),
             (QStringList{"123#DEADBEEF", "1ABCDEF0#R", "123#R3", "123#0102030405060708"}));
    QCOMPARE(FramesOf(read.output, "can0"), (QStringList{"12345678#0102030405060708", "7FF#"}));
    for (const QString &line : clitest::Lines(read.output))
        QVERIFY2(Seconds(line) >= double(start) && Seconds(line) < double(end + 1), qPrintable(line));
}

void TestCliDumpLogs::otherNamesTakeChannelsInOrder_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("ASC") << ".asc";
    QTest::newRow("BLF") << ".blf";
    QTest::newRow("TRC") << ".trc";
}

// Interfaces of other names than canN take the file's channels in the order
// they first come, told once on standard error at the end.
void TestCliDumpLogs::otherNamesTakeChannelsInOrder()
{
    QFETCH(QString, extension);
    QTemporaryDir directory;
    const QString path = directory.filePath("named" + extension);
    CliProcess dump(QStringList{"dump", "-n", "3", "-f", path, "--name", "can0=left", "--name", "can1=right"} +
                    gateway->Options());
    QVERIFY(dump.WaitUntilBound(gateway->HostPort()));
    Put(0, "0100000123AA00000000000000");
    Put(1, "0100000124BB00000000000000");
    Put(0, "0100000125CC00000000000000");
    const clitest::CliResult result = dump.Finish();
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QCOMPARE(result.errors.count("right on channel 1 (can0)\n"), 1);
    QCOMPARE(result.errors.count("left on channel 2 (can1)\n"), 1);
    QVERIFY2(result.errors.indexOf("right on channel") < result.errors.indexOf("frames, 0 datagrams dropped"),
             qPrintable(result.errors));
    const clitest::CliResult read = AsCandump(path);
    QVERIFY2(read.exitCode == 0, qPrintable(read.errors));
    QCOMPARE(FramesOf(read.output, "can0"), (QStringList{"123#AA", "125#CC"}));
    QCOMPARE(FramesOf(read.output, "can1"), QStringList{"124#BB"});
}

void TestCliDumpLogs::cutsIntoWholeLogs_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("perBus"); // numbered frames of each bus's node
    QTest::addColumn<int>("rate");   // a second on each bus
    QTest::addColumn<int>("minFiles");
    QTest::addColumn<qint64>("maxBytes"); // of a file; 0: no bound
    QTest::addColumn<double>("maxSpan");  // seconds between a file's first and last frame; 0: no bound
    const QStringList bySize{"--rotate-size", "64K", "--name", "can0=left", "--name", "can1=right"};
    QTest::newRow("ASC by size") << ".asc" << bySize << 12000 << 8000 << 11 << qint64(65536) << 0.0;
    QTest::newRow("TRC by size") << ".trc" << bySize << 12000 << 8000 << 11 << qint64(65536) << 0.0;
    // The numbered frames' data compress far.
    QTest::newRow("BLF by size") << ".blf" << bySize << 20000 << 8000 << 3 << qint64(65536) << 0.0;
    const QStringList byTime{"--rotate-time", "1s"};
    QTest::newRow("ASC every second") << ".asc" << byTime << 10000 << 4000 << 3 << qint64(0) << 1.0;
    QTest::newRow("BLF every second") << ".blf" << byTime << 10000 << 4000 << 3 << qint64(0) << 1.0;
    QTest::newRow("TRC every second") << ".trc" << byTime << 10000 << 4000 << 3 << qint64(0) << 1.0;
}

// Under both buses of a gateway full, every file of a cut log is a whole
// log of its format, read without a bad line, within its size or its
// second; across them, every frame once, in order, each interface on the
// channel it took in the first file.
void TestCliDumpLogs::cutsIntoWholeLogs()
{
    QFETCH(QString, extension);
    QFETCH(QStringList, options);
    QFETCH(int, perBus);
    QFETCH(int, rate);
    QFETCH(int, minFiles);
    QFETCH(qint64, maxBytes);
    QFETCH(double, maxSpan);
    CliGateway loaded;
    QTemporaryDir directory;
    CliProcess dump(QStringList{"dump", "-f", directory.filePath("long" + extension), "-n", QString::number(2 * perBus)} +
                    loaded.Options() + options);
    QVERIFY(dump.WaitUntilBound(loaded.HostPort()));
    QVERIFY(loaded.Start({"--no-pacing", "--generate", QStringLiteral("0:%1:101").arg(rate), "--generate",
                            QStringLiteral("1:%1:102").arg(rate), "--generate-count", QString::number(perBus)}));
    const clitest::CliResult result = dump.Finish();
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));

    const QStringList files = QDir(directory.path()).entryList(QDir::Files, QDir::Name);
    QVERIFY2(files.size() >= minFiles, qPrintable(files.join(' ')));
    QByteArray all;
    for (int k = 0; k < files.size(); ++k) {
        QCOMPARE(files[k], QStringLiteral("long-%1%2").arg(k + 1, 6, 10, QLatin1Char('0')).arg(extension));
        const QString path = directory.filePath(files[k]);
        // Full, but never past its size.
        const qint64 size = QFileInfo(path).size();
        QVERIFY2(maxBytes == 0 || (size <= maxBytes && (k == files.size() - 1 || size > maxBytes * 9 / 10)),
                 qPrintable(QStringLiteral("%1: %2 bytes").arg(files[k]).arg(size)));
        const clitest::CliResult read = AsCandump(path);
        QVERIFY2(read.exitCode == 0, qPrintable(files[k] + ": " + read.errors));
        const QStringList lines = clitest::Lines(read.output);
        QVERIFY2(!lines.isEmpty(), qPrintable(files[k]));
        const double span = Seconds(lines.last()) - Seconds(lines.first());
        QVERIFY2(maxSpan == 0 || span < maxSpan, qPrintable(QStringLiteral("%1: %2 s").arg(files[k]).arg(span)));
        all += read.output;
    }
    // Named interfaces take channels in the order they first come: either
    // may be first, but each keeps its channel in every file.
    const bool rightFirst = result.errors.contains("right on channel 1 (can0)");
    const bool named = options.contains("--name");
    QCOMPARE(FramesOf(all, "can0"), Numbered(named && rightFirst ? 0x102 : 0x101, perBus));
    QCOMPARE(FramesOf(all, "can1"), Numbered(named && rightFirst ? 0x101 : 0x102, perBus));
}

// A BLF log is written out a container at a time while the dump runs: a
// reader of the live file finds every frame of a burst that then stops,
// long before the dump ends.
void TestCliDumpLogs::liveBlfIsFlushed()
{
    testsupport::UdpPeer fake(2);
    QTemporaryDir directory;
    const QString path = directory.filePath("live.blf");
    CliProcess dump({"dump", "-a", "127.0.0.1", "-p", QString::number(fake.Port()), "-P",
                     QString::number(gateway->HostPort()), "-f", path});
    QVERIFY(dump.WaitUntilBound(gateway->HostPort()));
    const QByteArray ten = QByteArray::fromHex("88123456780102030405060708").repeated(10);
    for (int i = 0; i < 30; ++i)
        QVERIFY(fake.Send(ten, gateway->HostPort(), 1));
    // Before the first container the file is empty, no BLF log yet.
    const auto framesInFile = [&path] {
        int frames = 0;
        try {
            logs::LogInput log = logs::OpenLog(path.toStdString(), logs::LogFormat::Blf, false);
            logs::LogFrame frame;
            while (log.reader->Next(frame))
                frames += frame.interface == "can1" && frame.id == 0x12345678 ? 1 : 0;
        } catch (const logs::LogError &) {
        }
        return frames;
    };
    QVERIFY(QTest::qWaitFor([&] { return framesInFile() == 300; }, 10000));
    QVERIFY(dump.Errors().indexOf("frames, 0 datagrams dropped") < 0);
    const clitest::CliResult result = dump.Finish(SIGTERM);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(framesInFile(), 300);
    QVERIFY2(result.errors.contains("300 frames, 0 datagrams dropped"), qPrintable(result.errors));
}

QTEST_GUILESS_MAIN(TestCliDumpLogs)
#include "tst_cli_dumplogs.moc"
