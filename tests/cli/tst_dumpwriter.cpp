// SPDX-License-Identifier: GPL-3.0-or-later
#include "DumpLog.h"
#include "DumpWriter.h"
#include "Errors.h"
#include "LogError.h"
#include "LogFiles.h"
#include "LogFormats.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using cli::LogFiles;

Q_DECLARE_METATYPE(logs::LogFormat)

namespace {

constexpr int Records = 3000;
constexpr std::int64_t FirstNs = 1702720000000000000;

// The record of frame i: identifier 123, its number in the data.
protocol::TCanFrame Numbered(int i)
{
    protocol::BusFrame frame{};
    frame.id = 0x123;
    frame.dlc = 4;
    for (int b = 0; b < 4; ++b)
        frame.data[std::size_t(b)] = std::uint8_t(i >> (8 * (3 - b)));
    return protocol::ToRecord(frame);
}

QString Line(int i)
{
    return QStringLiteral("can%1 123#%2").arg(i % 2).arg(i, 8, 16, QLatin1Char('0')).toUpper().replace("CAN", "can");
}

// A writer that logs numbered frames, of both channels in turn, to files
// cut every 2000 bytes, through calls that fail as the test says.
struct Logged {
    QString failure;
    long long written = 0;
    bool done = false;
};

Logged Log(const QString &path, cli::FileCalls calls, cli::Rotation rotation, logs::LogFormat format)
{
    Logged logged;
    traffic::RecordQueue queue(1 << 20);
    {
        LogFiles output(path, rotation, FirstNs, std::move(calls));
        const std::unique_ptr<cli::DumpLog> log =
            format == logs::LogFormat::Candump ? nullptr : std::make_unique<cli::DumpLog>(output, format);
        cli::DumpWriter writer(queue, output,
                               cli::DumpFormat(true, cli::DumpTime::Absolute, protocol::candump::LengthCode::AsLength),
                               {"can0", "can1"},
                               cli::FrameSelection::Parse({}, [](QStringView) {
                                   return cli::FrameSelection::Interface{0, protocol::AnyChannel};
                               }),
                               0, [&logged] { logged.done = true; }, nullptr, log.get());
        // Runs of ten records, each run a datagram of its own time.
        for (int i = 0; i < Records; i += 10) {
            std::vector<protocol::TCanFrame> run;
            for (int j = i; j < i + 10; j += 2)
                run.push_back(Numbered(j));
            std::vector<protocol::TCanFrame> other;
            for (int j = i + 1; j < i + 10; j += 2)
                other.push_back(Numbered(j));
            // Frames of one channel a datagram: they alternate in the log as
            // the datagrams do.
            for (int j = 0; j < 5; ++j) {
                const traffic::RecordRun runs[2] = {
                    {0, run[std::size_t(j)].data(), 1, FirstNs + std::int64_t(i + 2 * j) * 1000000, 0},
                    {1, other[std::size_t(j)].data(), 1, FirstNs + std::int64_t(i + 2 * j + 1) * 1000000, 0}};
                queue.Push(runs, 2);
            }
        }
        queue.Close();
        writer.Wait();
        logged.failure = writer.Failure();
        logged.written = writer.Written();
    }
    return logged;
}

} // namespace

// The writer of a dump and its files, with the system calls replaced where
// a test needs a failure that CI cannot make: a disk that fills.
class TestDumpWriter : public QObject {
    Q_OBJECT
private slots:
    void sequenceNames_data();
    void sequenceNames();
    void failedWriteLeavesWholeFiles_data();
    void failedWriteLeavesWholeFiles();
};

void TestDumpWriter::sequenceNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QString>("name");
    QTest::newRow("extension") << "dump.log" << 1 << "dump-000001.log";
    QTest::newRow("folder with a dot") << "/tmp/a.b/dump" << 12 << "/tmp/a.b/dump-000012";
    QTest::newRow("two dots") << "run.2.log" << 999999 << "run.2-999999.log";
    QTest::newRow("a name that starts with its dot") << "logs/.log" << 3 << "logs/.log-000003";
}

void TestDumpWriter::sequenceNames()
{
    QFETCH(QString, path);
    QFETCH(int, sequence);
    QFETCH(QString, name);
    QCOMPARE(cli::SequenceName(path, sequence), name);
}

void TestDumpWriter::failedWriteLeavesWholeFiles_data()
{
    QTest::addColumn<logs::LogFormat>("format");
    QTest::addColumn<int>("failingFile"); // 0: none fails
    QTest::addColumn<bool>("partly");     // the failing write puts some bytes in the file first
    for (const logs::LogFormat format :
         {logs::LogFormat::Candump, logs::LogFormat::Asc, logs::LogFormat::Blf, logs::LogFormat::Trc}) {
        const auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(logs::FormatName(format), name)));
        };
        *row("no failure") << format << 0 << false;
        *row("first file") << format << 1 << false;
        *row("first file, after half a write") << format << 1 << true;
        *row("second file") << format << 2 << false;
        *row("seventh file, after half a write") << format << 7 << true;
    }
}

// A write that fails at the k-th file ends the writing with an error that
// names the file; the files before it are whole, and so is the k-th up to
// its last whole line. Every frame written is in the files once, in order.
void TestDumpWriter::failedWriteLeavesWholeFiles()
{
    QFETCH(logs::LogFormat, format);
    QFETCH(int, failingFile);
    QFETCH(bool, partly);
    QTemporaryDir directory;
    const QString path = directory.filePath("log.log");
    int file = 0;
    bool failedOnce = false;
    cli::FileCalls calls = cli::SystemFileCalls();
    const auto open = calls.open;
    calls.open = [&](const QString &name) {
        ++file;
        return open(name);
    };
    calls.write = [&](int fd, const void *data, std::size_t size) -> ssize_t {
        // The k-th file fails at its first write, after half of it went
        // where the row says so.
        if (file == failingFile) {
            if (partly && !failedOnce && size > 1) {
                failedOnce = true;
                return ::write(fd, data, size / 2);
            }
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    const Logged logged = Log(path, calls, cli::Rotation{2000, 0}, format);
    const QString failed = failingFile == 0 ? QString() : cli::SequenceName(path, failingFile);
    QCOMPARE(logged.failure,
             failingFile == 0 ? QString() : QStringLiteral("writing to %1 failed: No space left on device").arg(failed));
    QCOMPARE(logged.done, failingFile != 0);

    const QStringList files = QDir(directory.path()).entryList(QDir::Files, QDir::Name);
    if (failingFile != 0)
        QCOMPARE(files.size(), failingFile);
    QStringList lines;
    static const QRegularExpression Whole("^\\(\\d{10}\\.\\d{6}\\) can[01] 123#[0-9A-F]{8}$");
    for (const QString &name : files) {
        QFile log(directory.filePath(name));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY2(text.size() <= 2000, qPrintable(QStringLiteral("%1: %2 bytes").arg(name).arg(text.size())));
        if (format == logs::LogFormat::Candump) {
            QVERIFY2(text.isEmpty() || text.endsWith('\n'), qPrintable(name));
            for (const QString &line : QString::fromLatin1(text).split('\n', Qt::SkipEmptyParts))
                QVERIFY2(Whole.match(line).hasMatch(), qPrintable(name + ": " + line));
        }
        if (text.isEmpty())
            continue;
        // Every file a whole log of its format, read without a bad line.
        try {
            const logs::LogInput input = logs::OpenLog(directory.filePath(name).toStdString(), format, true);
            logs::LogFrame frame;
            while (input.reader->Next(frame))
                lines << QStringLiteral("%1 %2#%3")
                             .arg(QLatin1String(frame.interface.data(), qsizetype(frame.interface.size())))
                             .arg(frame.id, 0, 16)
                             .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(frame.data.data()),
                                                                 frame.length)
                                                          .toHex()
                                                          .toUpper()));
        } catch (const logs::LogError &error) {
            QFAIL(qPrintable(error.Message));
        }
    }
    QCOMPARE(qsizetype(logged.written), lines.size());
    QVERIFY(failingFile != 0 || lines.size() == Records);
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], Line(i));
}

QTEST_GUILESS_MAIN(TestDumpWriter)
#include "tst_dumpwriter.moc"
