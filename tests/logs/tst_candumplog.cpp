// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteSink.h"
#include "ByteSource.h"
#include "CandumpReader.h"
#include "CandumpWriter.h"
#include "LogError.h"
#include "TestFiles.h"

#include <QtTest>

// candump logs through the log library: every kind of frame read and
// written back byte for byte, bad lines counted or refused.
class CandumpLogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void everyFrameRoundTrips();
    void badLinesAreCountedOrRefused_data();
    void badLinesAreCountedOrRefused();
    void toldByItsContent_data();
    void toldByItsContent();

private:
    std::unique_ptr<QTemporaryDir> folder;
};

namespace {

// can-utils writes each of these: classic, extended, remote with and without
// a length, CAN FD with each flag, an error frame, nanoseconds cut to
// microseconds.
const QByteArray Log = "(1702720000.000001) can0 123#0A0B0C\n"
                       "(1702720000.000002) can1 1ABCDEF0#\n"
                       "(1702720000.000003) can0 7FF#R\n"
                       "(1702720000.000004) can0 7FF#R5\n"
                       "(1702720000.000005) can1 123##0\n"
                       "(1702720000.000006) can1 12345678##311223344556677889900AABB\n"
                       "(1702720000.000007) can0 20000080#0000000000000000\n"
                       "(1702720000.100000) vcan3 001#FF\n";

} // namespace

void CandumpLogTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void CandumpLogTest::everyFrameRoundTrips()
{
    const auto source = logs::ByteSource::Open(testsupport::WriteFile(folder->path(), "in.log", Log).toStdString());
    logs::CandumpReader reader(*source, false);
    const std::string out = folder->filePath("out.log").toStdString();
    logs::FileSink sink(out);
    logs::CandumpWriter writer(sink);
    logs::LogFrame frame;
    QList<logs::FrameKind> kinds;
    while (reader.Next(frame)) {
        kinds << frame.kind;
        writer.Write(frame);
    }
    writer.Finish();
    sink.Commit();
    QCOMPARE(reader.SkipCount(), 0u);
    QCOMPARE(kinds.count(logs::FrameKind::Remote), 2);
    QCOMPARE(kinds.count(logs::FrameKind::Error), 1);
    QFile written(QString::fromStdString(out));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), Log);
}

void CandumpLogTest::badLinesAreCountedOrRefused_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("skips"); // LINE: reason
    QTest::newRow("a truncated last line, as a killed logger leaves")
        << QByteArray("(1.000000) can0 123#11\n(1.000001) can0 123#1") << 1
        << QStringList{"2: a data byte is two hex digits (character 22)"};
    QTest::newRow("a comment, counted as any line that is no frame")
        << QByteArray("# recorded on a bench\n(1.000000) can0 123#11\n") << 1
        << QStringList{"1: a log line starts with '(' and a time stamp (character 1)"};
    QTest::newRow("a line too long")
        << QByteArray("(1.000000) can0 123#11\n") + QByteArray(70000, 'A') + "\n(2.000000) can0 123#22\n" << 2
        << QStringList{"2: a line of over 64 KiB, no candump log line"};
    QTest::newRow("empty lines carry nothing") << QByteArray("\n\n(1.000000) can0 123#11\n\n") << 1 << QStringList{};
}

void CandumpLogTest::badLinesAreCountedOrRefused()
{
    QFETCH(QByteArray, log);
    QFETCH(int, frames);
    QFETCH(QStringList, skips);
    const QString path = testsupport::WriteFile(folder->path(), "bad.log", log);
    {
        const auto source = logs::ByteSource::Open(path.toStdString());
        logs::CandumpReader reader(*source, false);
        logs::LogFrame frame;
        int read = 0;
        while (reader.Next(frame))
            ++read;
        QCOMPARE(read, frames);
        QStringList got;
        for (const logs::Skip &skip : reader.Skips())
            got << QString::fromStdString(skip.where).mid(path.size() + 1) + ": " + QString::fromStdString(skip.reason);
        QCOMPARE(got, skips);
        QCOMPARE(reader.SkipCount(), std::uint64_t(skips.size()));
    }
    if (skips.isEmpty())
        return;
    const auto source = logs::ByteSource::Open(path.toStdString());
    logs::CandumpReader strict(*source, true);
    logs::LogFrame frame;
    try {
        while (strict.Next(frame)) {
        }
        QFAIL("a bad line passed a strict reader");
    } catch (const logs::LogError &error) {
        QCOMPARE(error.Message, path + ":" + skips.front());
    }
}

void CandumpLogTest::toldByItsContent_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("candump");
    QTest::newRow("candump -L") << QByteArray("(1702720000.123456) can0 123#11\n") << true;
    QTest::newRow("after empty lines") << QByteArray("\n\r\n(1.5) can0 123#11\n") << true;
    QTest::newRow("an ASC log") << QByteArray("date Sat Dec 16 12:00:00.000 pm 2023\n") << false;
    QTest::newRow("a TRC log") << QByteArray(";$FILEVERSION=2.1\n") << false;
    QTest::newRow("binary") << QByteArray("LOGG\x90\x00\x00\x00", 8) << false;
    QTest::newRow("a time of letters") << QByteArray("(abc) can0 123#\n") << false;
}

void CandumpLogTest::toldByItsContent()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, candump);
    QCOMPARE(logs::LooksLikeCandump(std::string_view(head.constData(), std::size_t(head.size()))), candump);
}

QTEST_GUILESS_MAIN(CandumpLogTest)
#include "tst_candumplog.moc"
