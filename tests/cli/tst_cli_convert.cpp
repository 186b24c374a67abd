// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "TestFiles.h"

#include <QtTest>

using clitest::RunCli;

// corvane-cli convert as a user runs it: logs through every format and back
// byte for byte in two zones, inputs merged by time, bad lines named and
// counted or refused, and an output that is whole or not there.
class TestCliConvert : public QObject {
    Q_OBJECT

private slots:
    void init();
    void roundTripsByteForByte_data();
    void roundTripsByteForByte();
    void inputsAreMergedByTime();
    void badLinesAreSkippedOrRefused();
    void refusals_data();
    void refusals();

private:
    QString Write(const QString &name, const QByteArray &text)
    {
        return testsupport::WriteFile(folder->path(), name, text);
    }
    QByteArray Read(const QString &name) const
    {
        QFile file(folder->filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    clitest::CliResult Convert(const QStringList &arguments, const QByteArray &zone = "UTC")
    {
        return RunCli(QStringList{QStringLiteral("convert")} + arguments, 30000, [&](QProcess &process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(folder->path());
        });
    }

    std::unique_ptr<QTemporaryDir> folder;
};

namespace {

// Frames that every format holds: classic, extended, remote, CAN FD with its
// flags, on can0 and can1, at microseconds; the date in summer, where Berlin
// is two hours from UTC.
const QByteArray Log = "(1751364000.000001) can0 123#0A0B0C\n"
                       "(1751364000.000002) can1 1ABCDEF0#\n"
                       "(1751364000.000003) can0 7FF#R5\n"
                       "(1751364000.000005) can1 123##1000102030405060708090A0B\n"
                       "(1751364000.250000) can1 12345678##300112233445566778899AABBCCDDEEFF\n"
                       "(1751367601.999999) can0 321#DEADBEEF\n";

} // namespace

void TestCliConvert::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestCliConvert::roundTripsByteForByte_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("zone");
    for (const char *format : {"asc", "blf", "trc"})
        for (const char *zone : {"UTC", "Europe/Berlin"})
            QTest::newRow(QByteArray(format) + ", " + zone) << QString::fromLatin1(format) << QByteArray(zone);
}

void TestCliConvert::roundTripsByteForByte()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, zone);
    Write("in.log", Log);
    clitest::CliResult there = Convert({"in.log", "out." + format}, zone);
    QCOMPARE(there.errors, QString());
    QCOMPARE(there.exitCode, 0);
    // Told by its content, not its name.
    QVERIFY(QFile::rename(folder->filePath("out." + format), folder->filePath("renamed.dat")));
    const clitest::CliResult back = Convert({"renamed.dat", "back.log"}, zone);
    QCOMPARE(back.errors, QString());
    QCOMPARE(back.exitCode, 0);
    QCOMPARE(Read("back.log"), Log);
}

void TestCliConvert::inputsAreMergedByTime()
{
    Write("a.log", "(1.000000) can0 001#\n(3.000000) can0 003#\n");
    Write("b.log", "(2.000000) gw7 002#\n(3.000000) gw7 004#\n");
    clitest::CliResult result = Convert({"a.log", "b.log", "--to", "candump", "-"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, QByteArray("(0000000001.000000) can0 001#\n(0000000002.000000) gw7 002#\n"
                                       "(0000000003.000000) can0 003#\n(0000000003.000000) gw7 004#\n"));
    // A format of numbered channels gives the other names channels of
    // their own, and says so.
    result = Convert({"a.log", "b.log", "merged.asc"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errors, QStringLiteral("corvane-cli convert: gw7 on channel 2 (can1)\n"));
    QCOMPARE(Convert({"merged.asc", "merged.log"}).exitCode, 0);
    QCOMPARE(Read("merged.log"), QByteArray("(0000000001.000000) can0 001#\n(0000000002.000000) can1 002#\n"
                                            "(0000000003.000000) can0 003#\n(0000000003.000000) can1 004#\n"));
    result = Convert({"--map", "gw7=1", "--map", "can0=can5", "a.log", "b.log", "mapped.trc"});
    QCOMPARE(result.errors, QString());
    QCOMPARE(Convert({"mapped.trc", "mapped.log"}).exitCode, 0);
    QCOMPARE(Read("mapped.log"), QByteArray("(0000000001.000000) can5 001#\n(0000000002.000000) can0 002#\n"
                                            "(0000000003.000000) can5 003#\n(0000000003.000000) can0 004#\n"));
}

// A truncated last line, as a killed logger leaves, is named and skipped;
// --strict-log refuses the file and leaves no output behind, not even an
// old one's replacement.
void TestCliConvert::badLinesAreSkippedOrRefused()
{
    Write("cut.log", "(1.000000) can0 123#11\n(2.000000) can0 123#2");
    clitest::CliResult result = Convert({"cut.log", "out.blf"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errors, QStringLiteral("corvane-cli convert: cut.log:2: a data byte is two hex digits "
                                           "(character 22); skipped\n"
                                           "corvane-cli convert: 1 frames written, 1 lines skipped\n"));
    const QByteArray whole = Read("out.blf");
    result = Convert({"--strict-log", "cut.log", "out.blf"});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.errors, QStringLiteral("corvane-cli convert: cut.log:2: a data byte is two hex digits (character 22)\n"));
    QCOMPARE(Read("out.blf"), whole);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), (QStringList{"cut.log", "out.blf"}));
}

void TestCliConvert::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("standard output without a format") << QStringList{"in.log", "-"} << 2 << "standard output needs --to FORMAT";
    QTest::newRow("standard input without a format") << QStringList{"-", "x.asc"} << 2 << "standard input needs --from FORMAT";
    QTest::newRow("an output of no format") << QStringList{"in.log", "out.txt"} << 2
                                            << "out.txt has no extension of a log format (.log, .asc, .blf, .trc): give --to FORMAT";
    QTest::newRow("a format of no name") << QStringList{"--to", "mdf", "in.log", "-"} << 2
                                         << "--to takes candump, asc, blf or trc, not 'mdf'";
    QTest::newRow("a map of no channel") << QStringList{"--map", "gw=0", "in.log", "x.asc"} << 2
                                         << "--map takes NAME=CHANNEL, the file's channel as it numbers it (1 to 256) or as canN (can0 the first), not 'gw=0'";
    QTest::newRow("no input") << QStringList{"x.asc"} << 2 << "an input and an output are needed";
    QTest::newRow("a file of no log") << QStringList{"junk.bin", "x.asc"} << 1
                                      << "junk.bin: no log of a format corvane reads (candump, asc, blf or trc)";
    QTest::newRow("a log of no readable frame") << QStringList{"--from", "candump", "junk.bin", "x.asc"} << 1
                                                << "junk.bin holds no frame that could be read as a candump log";
    QTest::newRow("a full standard output") << QStringList{"--to", "asc", "in.log", "-", ">/dev/full"} << 1
                                            << "cannot write standard output: No space left on device";
}

void TestCliConvert::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    Write("in.log", Log);
    Write("junk.bin", QByteArray("\x01\x02\x03 no log\n", 12));
    const bool full = arguments.removeAll(QStringLiteral(">/dev/full")) > 0;
    const clitest::CliResult result = RunCli(QStringList{QStringLiteral("convert")} + arguments, 30000, [&](QProcess &process) {
        process.setWorkingDirectory(folder->path());
        if (full)
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
    });
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.errors.contains(error), qPrintable(result.errors));
    QVERIFY(!QFile::exists(folder->filePath("x.asc")));
}

QTEST_GUILESS_MAIN(TestCliConvert)
#include "tst_cli_convert.moc"
