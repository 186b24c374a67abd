// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteSink.h"
#include "ByteSource.h"
#include "LogError.h"
#include "TestFiles.h"

#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

// The bytes under the log formats: lines of every ending, lines too long to
// be a log's, sources without end, and files that take an old one's place
// only when whole.
class BytesTest : public QObject {
    Q_OBJECT

private slots:
    void linesEndAsToolsEndThem();
    void aLineTooLongIsSkippedAndEndlessOnesRefused();
    void peekingTakesNothing();
    void aFileTakesTheOldOnesPlaceOnlyWhenWhole();
    void aFullDiskIsAnError();
};

namespace {

std::unique_ptr<logs::ByteSource> SourceOf(const QByteArray &bytes, QTemporaryDir &folder)
{
    return logs::ByteSource::Open(testsupport::WriteFile(folder.path(), QStringLiteral("log"), bytes).toStdString());
}

QStringList Lines(logs::ByteSource &source)
{
    QStringList lines;
    std::string_view line;
    for (;;) {
        const logs::ByteSource::Line got = source.NextLine(line);
        if (got == logs::ByteSource::Line::End)
            return lines;
        lines << (got == logs::ByteSource::Line::TooLong
                      ? QStringLiteral("(too long)")
                      : QString::fromUtf8(line.data(), qsizetype(line.size())));
    }
}

} // namespace

void BytesTest::linesEndAsToolsEndThem()
{
    QTemporaryDir folder;
    const auto source = SourceOf("unix\nwindows\r\n\nlast without an end", folder);
    QCOMPARE(Lines(*source), (QStringList{"unix", "windows", "", "last without an end"}));
    QCOMPARE(source->LineNumber(), 4u);
    QCOMPARE(source->Offset(), 34u);
}

void BytesTest::aLineTooLongIsSkippedAndEndlessOnesRefused()
{
    QTemporaryDir folder;
    const QByteArray longLine(int(logs::ByteSource::MaxLine) + 10, 'x');
    const auto source = SourceOf("first\n" + longLine + "\nafter\n" + longLine, folder);
    QCOMPARE(Lines(*source), (QStringList{"first", "(too long)", "after", "(too long)"}));
    QCOMPARE(source->LineNumber(), 4u);

    const int zero = ::open("/dev/zero", O_RDONLY);
    QVERIFY(zero >= 0);
    logs::ByteSource endless(zero, "/dev/zero", true);
    std::string_view line;
    try {
        endless.NextLine(line);
        QFAIL("/dev/zero read as a line");
    } catch (const logs::LogError &error) {
        QCOMPARE(error.Message, QStringLiteral("cannot read /dev/zero: line 1 runs on for more than 16 MB: not a text log"));
    }
}

void BytesTest::peekingTakesNothing()
{
    QTemporaryDir folder;
    const auto source = SourceOf("LOGG\x01\x02 and the rest", folder);
    QCOMPARE(source->Peek(4), std::string_view("LOGG"));
    QCOMPARE(source->Peek(100).size(), std::size_t(19));
    char head[6];
    QCOMPARE(source->Read(head, 6), std::size_t(6));
    QCOMPARE(source->Offset(), 6u);
    QCOMPARE(Lines(*source), QStringList{" and the rest"});
    QCOMPARE(source->Read(head, 6), std::size_t(0));
}

void BytesTest::aFileTakesTheOldOnesPlaceOnlyWhenWhole()
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("out.log")).toStdString();
    {
        logs::FileSink sink(path);
        sink.Write("old\n", 4);
        sink.Commit();
    }
    {
        logs::FileSink dropped(path);
        dropped.Write("new\n", 4);
        dropped.Flush();
    }
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"out.log"});
}

void BytesTest::aFullDiskIsAnError()
{
    const int full = ::open("/dev/full", O_WRONLY);
    QVERIFY(full >= 0);
    logs::DescriptorSink sink(full, "standard output");
    sink.Write("x", 1);
    try {
        sink.Flush();
        QFAIL("a write to a full device passed");
    } catch (const logs::LogError &error) {
        QCOMPARE(error.Message, QStringLiteral("cannot write standard output: No space left on device"));
    }
    ::close(full);
}

QTEST_GUILESS_MAIN(BytesTest)
#include "tst_bytes.moc"
