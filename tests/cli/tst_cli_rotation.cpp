// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using clitest::CliGateway;
using clitest::CliProcess;
using clitest::FramesOf;

namespace {

// The frames a generating node of identifier id sent: numbers 0 to count - 1.
QStringList Numbered(int id, int count)
{
    QStringList frames;
    for (int i = 0; i < count; ++i)
        frames << QStringLiteral("%1#%2").arg(id, 3, 16, QLatin1Char('0')).arg(i, 16, 16, QLatin1Char('0')).toUpper();
    return frames;
}

const QRegularExpression LogLine("^\\(\\d{10}\\.\\d{6}\\) can[01] [0-9A-F]{3}#[0-9A-F]{16}$");

} // namespace

// dump -f cut into files by size and by time while both buses of a gateway
// process are full, and a log that meets a real limit of the file's size.
class TestCliRotation : public QObject {
    Q_OBJECT
private slots:
    void cutsUnderLoad_data();
    void cutsUnderLoad();
    void fileSizeLimitEndsTheDump_data();
    void fileSizeLimitEndsTheDump();
};

void TestCliRotation::cutsUnderLoad_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("perBus");   // numbered frames of each bus's node
    QTest::addColumn<int>("rate");     // a second on each bus
    QTest::addColumn<int>("minFiles");
    QTest::addColumn<qint64>("maxBytes"); // of a file; 0: no bound
    QTest::addColumn<double>("maxSpan");  // seconds between a file's first and last time stamp; 0: no bound
    // A line is 46 bytes: 64K holds 1424 of them.
    QTest::newRow("by size, 20 cuts") << QStringList{"--rotate-size", "64K"} << 15000 << 8000 << 21
                                      << qint64(65536) << 0.0;
    QTest::newRow("by time, every second") << QStringList{"--rotate-time", "1s"} << 14000 << 4000 << 4
                                           << qint64(0) << 1.0;
}

// Every frame of both buses once, in order, across the files; the files'
// names sort in the order they were written, each holds whole lines only
// and keeps to its size or its second.
void TestCliRotation::cutsUnderLoad()
{
    QFETCH(QStringList, options);
    QFETCH(int, perBus);
    QFETCH(int, rate);
    QFETCH(int, minFiles);
    QFETCH(qint64, maxBytes);
    QFETCH(double, maxSpan);
    CliGateway gateway;
    QTemporaryDir directory;
    const QString path = directory.filePath("long.log");
    CliProcess dump(QStringList{"dump", "-f", path, "-n", QString::number(2 * perBus)} + gateway.Options() + options);
    QVERIFY(dump.WaitUntilBound(gateway.HostPort()));
    QVERIFY(gateway.Start({"--no-pacing", "--generate", QStringLiteral("0:%1:101").arg(rate), "--generate",
                           QStringLiteral("1:%1:102").arg(rate), "--generate-count", QString::number(perBus)}));
    const clitest::CliResult result = dump.Finish();
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.errors.contains("logging to " + directory.filePath("long-000001.log")),
             qPrintable(result.errors));

    const QStringList files = QDir(directory.path()).entryList(QDir::Files, QDir::Name);
    QVERIFY2(files.size() >= minFiles, qPrintable(files.join(' ')));
    QByteArray all;
    for (int k = 0; k < files.size(); ++k) {
        QCOMPARE(files[k], QStringLiteral("long-%1.log").arg(k + 1, 6, 10, QLatin1Char('0')));
        QFile file(directory.filePath(files[k]));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.endsWith('\n'), qPrintable(files[k]));
        QVERIFY2(maxBytes == 0 || text.size() <= maxBytes, qPrintable(files[k]));
        const QStringList lines = clitest::Lines(text);
        for (const QString &line : lines)
            QVERIFY2(LogLine.match(line).hasMatch(), qPrintable(files[k] + ": " + line));
        const double span = lines.last().mid(1, 17).toDouble() - lines.first().mid(1, 17).toDouble();
        QVERIFY2(maxSpan == 0 || span < maxSpan, qPrintable(QStringLiteral("%1: %2 s").arg(files[k]).arg(span)));
        all += text;
    }
    QCOMPARE(FramesOf(all, "can0"), Numbered(0x101, perBus));
    QCOMPARE(FramesOf(all, "can1"), Numbered(0x102, perBus));
}

void TestCliRotation::fileSizeLimitEndsTheDump_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file"); // the one written, in the test's folder
    QTest::newRow("one file") << QStringList{} << "limited.log";
    QTest::newRow("cut by size") << QStringList{"--rotate-size", "1M"} << "limited-000001.log";
}

// A write past the system's limit of a file's size fails as one on a full
// disk does: the dump ends with status 1, names the file, and leaves it with
// whole lines only.
void TestCliRotation::fileSizeLimitEndsTheDump()
{
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    CliGateway gateway;
    QVERIFY(gateway.Start({"--no-pacing", "--generate", "0:8000:101", "--generate", "1:8000:102",
                           "--generate-count", "40000"}));
    QTemporaryDir directory;
    const clitest::CliResult result = clitest::RunCli(
        QStringList{"dump", "-f", directory.filePath("limited.log")} + gateway.Options() + options, 30000,
        [](QProcess &process) { testsupport::LimitFileSize(process, 100000); });
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(
                 QStringLiteral("writing to %1 failed: File too large\n").arg(directory.filePath(file))),
             qPrintable(result.errors));
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files), QStringList{file});
    QFile log(directory.filePath(file));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.size() <= 100000);
    QVERIFY(text.isEmpty() || text.endsWith('\n'));
    for (const QString &line : clitest::Lines(text))
        QVERIFY2(LogLine.match(line).hasMatch(), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestCliRotation)
#include "tst_cli_rotation.moc"
