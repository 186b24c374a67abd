// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfFixtures.h"
#include "BlfReader.h"
#include "BlfWriter.h"
#include "ByteSink.h"
#include "ByteSource.h"
#include "LogError.h"

#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using namespace blftest;

// BLF files of every variant that the tools write, put together by hand;
// damaged ones, each refused or skipped where the damage lies; and round
// trips of candump's frames through the writer and the reader.
class BlfLogTest : public QObject {
    Q_OBJECT

private slots:
    void readsEveryVariant_data();
    void readsEveryVariant();
    void damageIsSkippedWhereItLies_data();
    void damageIsSkippedWhereItLies();
    void refusesWhatIsNoBlfFile_data();
    void refusesWhatIsNoBlfFile();
    void framesRoundTrip_data();
    void framesRoundTrip();
    void standardOutputGetsNoSizes();
    void flushWritesTheContainerSoFar();
    void channelsAsTheMapSays_data();
    void channelsAsTheMapSays();
};

namespace {

struct Read {
    QStringList frames;
    std::vector<logs::Skip> skips;
    std::uint64_t others = 0;
    logs::blf::FileHeader header;
};

Read ReadFile(const QString &path, bool strict = false)
{
    const auto source = logs::ByteSource::Open(path.toStdString());
    logs::BlfReader reader(*source, strict);
    Read read;
    logs::LogFrame frame;
    while (reader.Next(frame))
        read.frames << Text(frame);
    read.skips = reader.Skips();
    read.others = reader.OtherObjects();
    read.header = reader.Header();
    return read;
}

QString WriteBytes(const QTemporaryDir &folder, const QByteArray &bytes)
{
    const QString path = folder.filePath(QStringLiteral("log.blf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray Le(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray Bytes(int count, int first = 0)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += char(first + i);
    return bytes;
}

// Two small frames, and the text each reads as under UTC.
const QByteArray First = Object(1, CanMessage(1, 0, 1, 0x1, "\x11"), 1000);
const QByteArray Second = Object(1, CanMessage(2, 0, 1, 0x2, "\x22"), 2000);
const QString FirstText = QStringLiteral("1700000000.250001000 can0 D 1 1 11");
const QString SecondText = QStringLiteral("1700000000.250002000 can1 D 2 1 22");

// An object header that claims size bytes.
QByteArray Claiming(quint32 size, quint32 type)
{
    return "LOBJ" + Le(32, 2) + Le(1, 2) + Le(size, 4) + Le(type, 4) + QByteArray(16, '\0');
}

std::vector<logs::LogFrame> WriteAndKeep(logs::BlfWriter &writer, const std::vector<logs::LogFrame> &frames)
{
    for (const logs::LogFrame &frame : frames)
        writer.Write(frame);
    return frames;
}

} // namespace

void BlfLogTest::readsEveryVariant_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("others");

    const QByteArray header = FileHeader();
    QTest::newRow("python-can's writer: CAN_MESSAGE, header version 1, nanoseconds, zlib")
        << QByteArray("UTC") << header + Container(Object(1, CanMessage(1, 0, 8, 0x123, Bytes(8)), 1000), 2)
        << QStringList{"1700000000.250001000 can0 D 123 8 0001020304050607"} << 0;
    QTest::newRow("recent loggers: header version 2, 10 us units, a stored container")
        << QByteArray("UTC") << header + Container(Object(1, CanMessage(2, 0, 3, 0x7FF, "abc"), 12345, 2, 1), 0)
        << QStringList{"1700000000.373450000 can1 D 7ff 3 616263"} << 0;
    QTest::newRow("CANoe's CAN_MESSAGE2: a remote frame sent, an extended id, a DLC above 8")
        << QByteArray("UTC")
        << header + Container(Object(86, CanMessage(1, 0x81, 4, 0x801ABCDE, {}) + QByteArray(8, '\0'), 5) +
                                  Object(86, CanMessage(1, 0, 12, 0x10, Bytes(8)) + QByteArray(8, '\0'), 6),
                              2)
        << QStringList{"1700000000.250000005 can0 R x1abcde 4  tx", "1700000000.250000006 can0 D 10 12 0001020304050607"}
        << 0;
    QTest::newRow("an FD channel's CAN_FD_MESSAGE: BRS and ESI, and a classic frame on it")
        << QByteArray("UTC")
        << header + Container(Object(100, CanFdMessage(1, 0, 13, 0x100, 7, Bytes(32)), 7) +
                                  Object(100, CanFdMessage(2, 1, 8, 0x101, 0, Bytes(8, 0x40)), 8),
                              2)
        << QStringList{"1700000000.250000007 can0 D 100 13 " + Bytes(32).toHex() + " fd brs esi",
                       "1700000000.250000008 can1 D 101 8 4041424344454647 tx"}
        << 0;
    QTest::newRow("CAN_FD_MESSAGE_64: fewer bytes than announced (python-can's issue 1905), extra data, remote")
        << QByteArray("UTC")
        << header + Container(Object(101, CanFdMessage64(1, 9, 12, 0x200, 0x3000, 0, Bytes(10)), 9) +
                                  Object(101, CanFdMessage64(2, 10, 16, 0x80000201, 0x1000, 1, Bytes(16), Bytes(8, 0x70)), 10) +
                                  Object(101, CanFdMessage64(1, 3, 0, 0x300, 0x10, 0, {}), 11),
                              2)
        << QStringList{"1700000000.250000009 can0 D 200 9 00010203040506070809" + QString("0000") + " fd brs",
                       "1700000000.250000010 can1 D x201 10 " + Bytes(16).toHex() + " fd tx",
                       "1700000000.250000011 can0 R 300 3 "}
        << 0;
    QTest::newRow("error frames of classic and FD channels: CAN_ERROR, CAN_ERROR_EXT, CAN_FD_ERROR_64")
        << QByteArray("UTC")
        << header + Container(Object(2, Le(1, 2) + Le(0, 2), 12) + Object(73, CanErrorExt(2, 8, 0x84, Bytes(8)), 13) +
                                  Object(104, CanFdError64(1, 9, 0x123, 0xC0, Bytes(12)), 14),
                              2)
        << QStringList{"1700000000.250000012 can0 E 0 0 ", "1700000000.250000013 can1 E 84 8 0001020304050607",
                       "1700000000.250000014 can0 E 123 9 " + Bytes(12).toHex() + " fd brs"}
        << 0;
    QTest::newRow("objects of other types (APP_TEXT, GLOBAL_MARKER) inside a container and outside, counted")
        << QByteArray("UTC") << header + Object(65, Bytes(20), 0) + Container(Object(96, Bytes(40), 0) + First, 2)
        << QStringList{FirstText} << 2;
    const QByteArray stream = First + Second + First + Second;
    QTest::newRow("objects running on from one container into the next, compressed and stored by turns")
        << QByteArray("UTC")
        << header + Container(stream.left(10), 2) + Container(stream.mid(10, 50), 0) + Container(stream.mid(60, 1), 2) +
               Container(stream.mid(61, 70), 0) + Container(stream.mid(131), 2)
        << QStringList{FirstText, SecondText, FirstText, SecondText} << 0;
    // 32 + 40 + 3 bytes: python-can pads it with its data's remainder by 4.
    QTest::newRow("padding after an object, as python-can writes it")
        << QByteArray("UTC") << header + Container(Object(101, CanFdMessage64(1, 3, 3, 0x5, 0x1000, 0, "abc"), 1) + "\0\0\0" + First, 2)
        << QStringList{"1700000000.250000001 can0 D 5 3 616263 fd", FirstText} << 0;
    QTest::newRow("Berlin's winter time: the start 22:13:20.250 is 21:13:20.250 UTC")
        << QByteArray("Europe/Berlin") << header + Container(First, 2)
        << QStringList{"1699996400.250001000 can0 D 1 1 11"} << 0;
    QTest::newRow("a start of zeros (python-can before its first frame): times from 1970")
        << QByteArray("UTC") << FileHeader(false) + Container(First, 2) << QStringList{"0.000001000 can0 D 1 1 11"} << 0;
}

void BlfLogTest::readsEveryVariant()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, frames);
    QFETCH(int, others);
    const Zone inZone(zone);
    QTemporaryDir folder;
    const Read read = ReadFile(WriteBytes(folder, file), true);
    QCOMPARE(read.frames, frames);
    QCOMPARE(read.others, std::uint64_t(others));
    QVERIFY(logs::LooksLikeBlf(file.left(64).toStdString()));
}

void BlfLogTest::damageIsSkippedWhereItLies_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("frames");

    const QByteArray header = FileHeader();
    const QByteArray first = Container(First, 2);
    const int second = 144 + int(first.size());
    QTest::newRow("an object of length zero") << header + Container(First + Claiming(0, 1) + Second, 2) << 144
                                              << "BLF object of length 0" << QStringList{FirstText, SecondText};
    QTest::newRow("a frame object longer than any") << header + Container(First + Claiming(65536, 1) + Second, 2) << 144
                                                    << "BLF object of length 65536" << QStringList{FirstText, SecondText};
    QTest::newRow("a container of length zero") << header + first + Claiming(0, 10) + Container(Second, 2) << second
                                                << "BLF object of length 0" << QStringList{FirstText, SecondText};
    QTest::newRow("an object claiming 4 GB outside containers")
        << header + first + Claiming(0xFFFFFFF0, 65) << second << "runs past the end of the file" << QStringList{FirstText};
    QTest::newRow("an object of another type claiming 4 GB in a container")
        << header + Container(First + Claiming(0xFFFFFFF0, 65), 2) << 144 << "runs past the end of the file"
        << QStringList{FirstText};
    QTest::newRow("a stored container cut off (a killed logger)")
        << header + Container(First + Second, 0).left(32 + int(First.size()) + 10) << 144
        << "BLF container runs past the end of the file" << QStringList{FirstText};
    QTest::newRow("a compressed container cut off")
        << header + first + Container(Second + Bytes(200), 2).left(40) << second << "zlib data ends before its stream"
        << QStringList{FirstText};
    QByteArray broken = Container(First, 2);
    broken[32] = 0; // zlib's header
    QTest::newRow("broken zlib data") << header + broken + Container(Second, 2) << 144
                                      << "BLF container's zlib data is broken" << QStringList{SecondText};
    QTest::newRow("an unknown compression method") << header + Container(First, 7) + Container(Second, 2) << 144
                                                   << "compressed by method 7" << QStringList{SecondText};
    QTest::newRow("a frame object too short for its type")
        << header + Container(First + Object(1, Bytes(8), 0) + Second, 2) << 144 << "CAN_MESSAGE object of 40 bytes is too short"
        << QStringList{FirstText, SecondText};
    QTest::newRow("channel 0") << header + Container(Object(1, CanMessage(0, 0, 1, 0x1, "\x11"), 0) + Second, 2) << 144
                               << "BLF channel 0" << QStringList{SecondText};
    QTest::newRow("an object header of version 3")
        << header + Container(Object(1, CanMessage(1, 0, 1, 0x1, "\x11"), 0).replace(6, 1, "\x03") + Second, 2) << 144
        << "object header version 3" << QStringList{SecondText};
    QTest::newRow("a DLC of 16") << header + Container(Object(1, CanMessage(1, 0, 16, 0x1, {}), 0) + Second, 2) << 144
                                 << "DLC 16" << QStringList{SecondText};
    // They begin with the padding after the container before them.
    QTest::newRow("bytes that are no object between containers")
        << header + first + QByteArray(24, 'x') + Container(Second, 2) << second - quint8(first[8]) % 4
        << "no BLF object here"
        << QStringList{FirstText, SecondText};
    QTest::newRow("bytes that are no object in a container's data")
        << header + Container(QByteArray(30, 'x') + First, 2) << 144 << "no BLF object here in the container's data"
        << QStringList{FirstText};
    QTest::newRow("an object cut off at the end of the last container")
        << header + Container(First + Second.left(30), 2) << 144 << "BLF object cut off at the end of the file"
        << QStringList{FirstText};
}

void BlfLogTest::damageIsSkippedWhereItLies()
{
    QFETCH(QByteArray, file);
    QFETCH(int, offset);
    QFETCH(QString, reason);
    QFETCH(QStringList, frames);
    const Zone utc("UTC");
    QTemporaryDir folder;
    const QString path = WriteBytes(folder, file);
    const QString where = path + ':' + QString::number(offset);

    const Read read = ReadFile(path);
    QVERIFY(!read.skips.empty());
    QCOMPARE(QString::fromStdString(read.skips.front().where), where);
    QVERIFY2(QString::fromStdString(read.skips.front().reason).contains(reason), read.skips.front().reason.c_str());
    QCOMPARE(read.frames, frames);

    try {
        ReadFile(path, true);
        QFAIL("a strict reader read a damaged file");
    } catch (const logs::LogError &error) {
        QVERIFY2(error.Message.startsWith(where + ": "), error.what());
    }
}

void BlfLogTest::refusesWhatIsNoBlfFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an ASC log") << QByteArray("date Tue Nov 14 22:13:20.250 2023\nbase hex\n") << "does not start with LOGG";
    QTest::newRow("a header of 8 bytes") << FileHeader().replace(4, 4, Le(8, 4)) << "of no size that a BLF header has";
    QTest::newRow("a header cut off") << FileHeader().left(100) << "its header is cut off";
    QTest::newRow("an empty file") << QByteArray() << "does not start with LOGG";
}

void BlfLogTest::refusesWhatIsNoBlfFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = WriteBytes(folder, file);
    QVERIFY(!logs::LooksLikeBlf(file.left(64).toStdString()) || reason.contains("cut off"));
    try {
        ReadFile(path);
        QFAIL("read what is no BLF file");
    } catch (const logs::LogError &error) {
        QVERIFY2(error.Message.startsWith(path + ": not a BLF log: ") && error.Message.contains(reason), error.what());
    }
}

void BlfLogTest::framesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("shift");
    QTest::newRow("UTC, zlib's default level") << QByteArray("UTC") << 6 << qint64(0);
    QTest::newRow("Berlin's winter time, zlib's default level") << QByteArray("Europe/Berlin") << 6 << qint64(0);
    QTest::newRow("Berlin's summer time, zlib's fastest level") << QByteArray("Europe/Berlin") << 1 << qint64(-10000000);
    QTest::newRow("Berlin, stored containers") << QByteArray("Europe/Berlin") << 0 << qint64(0);
}

void BlfLogTest::framesRoundTrip()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, level);
    QFETCH(qint64, shift);
    const Zone inZone(zone);
    std::vector<logs::LogFrame> frames = CandumpFrames(20000, 5);
    for (logs::LogFrame &frame : frames)
        frame.time.seconds += shift;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("round.blf"));
    {
        logs::FileSink sink(path.toStdString());
        logs::BlfWriter writer(sink, {level, {}});
        WriteAndKeep(writer, frames);
        writer.Finish();
        sink.Commit();
    }
    const Read read = ReadFile(path, true);
    QCOMPARE(read.frames, Texts(frames));
    // The header as the writer fills it in at the end.
    const auto millisecond = [](logs::LogTime time) { return logs::LogTime{time.seconds, time.nanos / 1000000 * 1000000}; };
    QVERIFY(read.header.start == millisecond(frames.front().time));
    QVERIFY(read.header.end == millisecond(frames.back().time));
    QCOMPARE(read.header.objectCount, std::uint32_t(frames.size()));
    QCOMPARE(read.header.fileSize, std::uint64_t(QFileInfo(path).size()));
    QVERIFY(read.header.uncompressedSize > std::uint64_t(frames.size()) * 48);
    if (level == 0)
        QVERIFY(read.header.fileSize >= read.header.uncompressedSize);
    else
        QVERIFY(read.header.fileSize < read.header.uncompressedSize / 2);
}

void BlfLogTest::standardOutputGetsNoSizes()
{
    const Zone utc("UTC");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.blf"));
    const int descriptor = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(descriptor >= 0);
    const std::vector<logs::LogFrame> frames = CandumpFrames(5000, 9);
    {
        logs::DescriptorSink sink(descriptor, "standard output");
        logs::BlfWriter writer(sink);
        WriteAndKeep(writer, frames);
        writer.Finish();
    }
    ::close(descriptor);
    const Read read = ReadFile(path, true);
    QCOMPARE(read.frames, Texts(frames));
    QCOMPARE(read.header.fileSize, std::uint64_t(0));
    QCOMPARE(read.header.uncompressedSize, std::uint64_t(0));
    QCOMPARE(read.header.objectCount, std::uint32_t(0));
    QVERIFY(read.header.end == logs::LogTime{});
    QCOMPARE(read.header.start.seconds, frames.front().time.seconds);
}

void BlfLogTest::flushWritesTheContainerSoFar()
{
    const Zone utc("UTC");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("live.blf"));
    const int descriptor = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(descriptor >= 0);
    const std::vector<logs::LogFrame> frames = CandumpFrames(5, 3);
    logs::DescriptorSink sink(descriptor, path.toStdString());
    logs::BlfWriter writer(sink);
    for (std::size_t i = 0; i < 3; ++i)
        writer.Write(frames[i]);
    writer.Flush();
    QCOMPARE(ReadFile(path, true).frames, Texts({frames.begin(), frames.begin() + 3}));
    writer.Write(frames[3]);
    writer.Write(frames[4]);
    writer.Flush();
    QCOMPARE(ReadFile(path, true).frames, Texts(frames));
    writer.Finish();
    ::close(descriptor);
}

void BlfLogTest::channelsAsTheMapSays_data()
{
    QTest::addColumn<QStringList>("map");
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("canN on BLF channel N + 1") << QStringList{} << QStringList{"can1", "can0", "can3"}
                                               << QStringList{"can1", "can0", "can3"} << QStringList{};
    QTest::newRow("other names on the lowest channel free, told")
        << QStringList{} << QStringList{"g0.102c1", "can0", "bench"} << QStringList{"can0", "can1", "can2"}
        << QStringList{"g0.102c1=0", "can0=1", "bench=2"};
    QTest::newRow("--map first") << QStringList{"can1=0"} << QStringList{"can1", "can0"}
                                 << QStringList{"can0", "can1"} << QStringList{"can0=1"};
}

void BlfLogTest::channelsAsTheMapSays()
{
    QFETCH(QStringList, map);
    QFETCH(QStringList, interfaces);
    QFETCH(QStringList, read);
    QFETCH(QStringList, chosen);
    const Zone utc("UTC");
    std::vector<std::pair<std::string, int>> given;
    for (const QString &pair : map)
        given.emplace_back(pair.section('=', 0, 0).toStdString(), pair.section('=', 1).toInt());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("channels.blf"));
    std::vector<std::string> names;
    for (const QString &interface : interfaces)
        names.push_back(interface.toStdString());
    logs::FileSink sink(path.toStdString());
    logs::BlfWriter writer(sink, {6, given});
    logs::LogFrame frame = CandumpFrames(1, 1).front();
    for (const std::string &name : names) {
        frame.interface = name;
        writer.Write(frame);
    }
    writer.Finish();
    sink.Commit();
    QStringList told;
    for (const auto &[name, channel] : writer.Channels().Chosen())
        told << QString::fromStdString(name) + '=' + QString::number(channel);
    QCOMPARE(told, chosen);
    QStringList got;
    for (const QString &text : ReadFile(path, true).frames)
        got << text.section(' ', 1, 1);
    QCOMPARE(got, read);
}

QTEST_GUILESS_MAIN(BlfLogTest)
#include "tst_blflog.moc"
