// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalTime.h"
#include "LogError.h"
#include "MemoryLog.h"
#include "TrcErrors.h"
#include "TrcReader.h"
#include "TrcStartTime.h"
#include "TrcWriter.h"

#include <QtTest>
#include <cstdlib>
#include <ctime>
#include <random>

using logs::FrameKind;
using logs::LogFrame;
using logs::LogTime;

namespace {

// A frame as candump writes it, with its time and direction:
// "1.500000 can0 123#1122 Rx"; FD "##" and its flags, remote "#R" and its
// length code, an error frame's identifier with the error flag.
QString Describe(const LogFrame &frame)
{
    QString text = QString::number(frame.time.seconds) + '.' +
                   (frame.time.nanos % 1000 == 0 ? QString("%1").arg(frame.time.nanos / 1000, 6, 10, QChar('0'))
                                                 : QString("%1").arg(frame.time.nanos, 9, 10, QChar('0')));
    text += ' ' + QString::fromLatin1(frame.interface.data(), qsizetype(frame.interface.size())) + ' ';
    const std::uint32_t id = frame.kind == FrameKind::Error ? frame.id | 0x20000000 : frame.id;
    text += QString("%1").arg(id, frame.extended || frame.kind == FrameKind::Error ? 8 : 3, 16, QChar('0')).toUpper();
    text += frame.fd ? QString("##%1").arg((frame.bitRateSwitch ? 1 : 0) + (frame.errorState ? 2 : 0)) : QString("#");
    if (frame.kind == FrameKind::Remote)
        text += 'R' + QString::number(frame.dlc);
    text += QByteArray(reinterpret_cast<const char *>(frame.data.data()), frame.length).toHex().toUpper();
    if (!frame.fd && frame.kind == FrameKind::Data && frame.dlc > 8)
        text += '_' + QString::number(frame.dlc, 16).toUpper();
    return text + (frame.transmitted ? " Tx" : " Rx");
}

struct Read {
    QStringList frames;
    std::vector<logs::Skip> skips;
    std::uint64_t skipCount = 0;
    logs::TrcVersion version = logs::TrcVersion::V1_0;
};

Read ReadTrc(const QByteArray &text, bool strict = false)
{
    const auto source = MemorySource(text.toStdString(), "t.trc");
    logs::TrcReader reader(*source, strict);
    Read read;
    LogFrame frame;
    while (reader.Next(frame))
        read.frames << Describe(frame);
    read.skips = reader.Skips();
    read.skipCount = reader.SkipCount();
    read.version = reader.Version();
    return read;
}

std::vector<LogFrame> ReadFrames(const std::string &text)
{
    const auto source = MemorySource(text, "t.trc");
    logs::TrcReader reader(*source, true);
    std::vector<LogFrame> frames;
    LogFrame frame;
    while (reader.Next(frame))
        frames.push_back(frame);
    return frames;
}

std::string WriteTrc(const std::vector<LogFrame> &frames, logs::TrcVersion version = logs::TrcVersion::V2_1)
{
    StringSink sink("t.trc");
    logs::TrcWriter writer(sink, {version, logs::ChannelMap()});
    for (const LogFrame &frame : frames)
        writer.Write(frame);
    writer.Finish();
    return sink.text;
}

// Frames of every kind on can0 and can1, as candump logs them: the first
// at start, the others at random gaps of up to a second.
std::vector<LogFrame> CandumpFrames(const LogTime &start, bool fd, int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<LogFrame> frames;
    LogTime time = start;
    for (int i = 0; i < count; ++i) {
        LogFrame frame;
        frame.time = time;
        const std::uint32_t micros = time.nanos / 1000 + random() % 1000000;
        time = {time.seconds + micros / 1000000, micros % 1000000 * 1000};
        frame.interface = random() % 2 ? "can1" : "can0";
        frame.transmitted = random() % 4 == 0;
        frame.extended = random() % 2;
        frame.id = std::uint32_t(random()) & (frame.extended ? 0x1FFFFFFF : 0x7FF);
        switch (random() % (fd ? 5 : 4)) {
        case 0:
            frame.kind = FrameKind::Remote;
            frame.dlc = std::uint8_t(random() % 16);
            break;
        case 1: {
            const std::uint8_t kinds[] = {0x00, 0x01, 0x02, 0x04};
            logs::TrcError error;
            error.position = std::uint8_t(random() % 0x20);
            error.receiveCount = std::uint8_t(random() % 2 ? random() : 0);
            error.transmitCount = std::uint8_t(random());
            logs::FillErrorFrame(error, frame);
            frame.data[2] = std::uint8_t(kinds[random() % 4] | (random() % 2 ? 0x80 : 0));
            frame.transmitted = false;
            break;
        }
        case 4:
            frame.fd = true;
            frame.bitRateSwitch = random() % 2;
            frame.errorState = random() % 2;
            frame.dlc = std::uint8_t(random() % 16);
            frame.length = std::uint8_t(logs::FdLength(frame.dlc));
            break;
        default:
            frame.dlc = std::uint8_t(random() % 10 == 0 ? 9 + random() % 7 : random() % 9);
            frame.length = std::uint8_t(std::min<int>(frame.dlc, 8));
        }
        if (frame.kind == FrameKind::Data)
            for (int b = 0; b < frame.length; ++b)
                frame.data[std::size_t(b)] = std::uint8_t(random());
        frames.push_back(frame);
    }
    return frames;
}

// Sets TZ for as long as it lives.
class Zone {
public:
    explicit Zone(const QByteArray &zone) : old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~Zone()
    {
        qputenv("TZ", old);
        tzset();
    }

private:
    QByteArray old;
};

QByteArray RunPython(const QStringList &arguments, const QByteArray &input)
{
    QProcess python;
    python.start(CORVANE_PYTHON, arguments);
    if (!python.waitForStarted())
        return "not started";
    python.write(input);
    python.closeWriteChannel();
    python.waitForFinished(120000);
    if (python.exitCode() != 0)
        qWarning() << python.readAllStandardError();
    return python.exitCode() == 0 ? python.readAllStandardOutput() : QByteArray("failed");
}

QString Script(const char *name) { return QStringLiteral(TRC_SCRIPTS "/") + name; }

} // namespace

// TRC files of every version, as the format's description and python-can
// write them, read; TRC written and read back; python-can as the oracle
// for what Debian's version of it reads and writes.
class TrcLogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsEachVersion_data();
    void readsEachVersion();
    void startTimeRoundTrips_data();
    void startTimeRoundTrips();
    void startTimeIsLocal();
    void roundTripsToTheMicrosecond_data();
    void roundTripsToTheMicrosecond();
    void version11KeepsTenthsOfMilliseconds();
    void writerRefuses_data();
    void writerRefuses();
    void channelsOfOtherNames();
    void damagedFiles_data();
    void damagedFiles();
    void unreadableFiles_data();
    void unreadableFiles();
    void sniffing_data();
    void sniffing();
    void pythonCanParsesOurStartTimes();
    void pythonCanReadsOurs_data();
    void pythonCanReadsOurs();
    void oursReadsPythonCans_data();
    void oursReadsPythonCans();
};

void TrcLogTest::initTestCase()
{
    qputenv("TZ", "UTC");
    tzset();
}

void TrcLogTest::readsEachVersion_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("frames");

    // The format description's example of 1.0: no header entries, whole
    // milliseconds from 0, ERROR, a bus state (FFFFFFFF) and RTR in the data.
    QTest::newRow("1.0") << QByteArray(";##########################################################################\r\n"
                                       ";   Start time: 11.09.2002 16:00:20.682\r\n"
                                       ";----+-   ---+---  ----+---  +  -+ -- -- ...\r\n"
                                       "     1)      1841      0001  8  00 00 00 00 00 00 00 00\r\n"
                                       "     2)      1842      0008  4  ERROR 00 19 08 08\r\n"
                                       "     3)      1843  FFFFFFFF  4  00 00 00 04 -- -- -- --  BUSLIGHT\r\n"
                                       "     4)      1844      0100  3  RTR\r\n"
                                       "     5)      1845  18EFC034  2  01 02\r\n")
                         << 0
                         << QStringList{"1.841000 can0 001#0000000000000000 Rx",
                                        "1.842000 can0 20000288#0000801900000808 Rx", "1.844000 can0 100#R3 Rx",
                                        "1.845000 can0 18EFC034#0102 Rx"};
    // The description's 1.1: the type column (Rx, Tx, Warng, Error), 0.1 ms.
    QTest::newRow("1.1") << QByteArray(";$FILEVERSION=1.1\r\n"
                                       ";$STARTTIME=37704.5364870833\r\n"
                                       ";   Start time: 24.03.2003 12:52:32.484\r\n"
                                       ";---+--   ----+----  --+--  ----+---  +  -+ -- -- -- -- -- -- --\r\n"
                                       "     1)      1059.9  Rx         0300  7  00 00 00 00 04 00 00\r\n"
                                       "     2)      1298.9  Tx         0400  2  00 00\r\n"
                                       "     3)      1346.8  Warng  FFFFFFFF  4  00 00 00 04  BUSLIGHT\r\n"
                                       "     4)      1349.2  Error      0004  4  01 19 08 08\r\n"
                                       "     5)      1352.7  Rx         0100  3  RTR\r\n")
                         << 1
                         << QStringList{"1048510353.543897 can0 300#00000000040000 Rx",
                                        "1048510353.782897 can0 400#0000 Tx",
                                        "1048510353.833197 can0 20000288#0000041900000808 Rx",
                                        "1048510353.836697 can0 100#R3 Rx"};
    // The description's 1.2: the bus column, microseconds, a ';' after $STARTTIME.
    QTest::newRow("1.2") << QByteArray(";$FILEVERSION=1.2\n"
                                       ";$STARTTIME=39878.6772258947;\n"
                                       ";---+--   ----+------  +  --+--  ----+---  +  -+ -- -- -- -- -- -- --\n"
                                       "     1)      1059.900  1  Rx         0300  7  00 00 00 00 04 00 00\n"
                                       "     2)      1283.231  2  Tx     18EFC034  8  01 02 03 04 05 06 07 08\n"
                                       "     3)      1346.834  1  Warng  FFFFFFFF  4  00 00 00 04  BUSLIGHT\n"
                                       "     4)      1352.743  2  Rx         0100  3  RTR\n")
                         << 2
                         << QStringList{"1236356113.377202 can0 300#00000000040000 Rx",
                                        "1236356113.600533 can1 18EFC034#0102030405060708 Tx",
                                        "1236356113.670045 can1 100#R3 Rx"};
    // The description's 1.3: a reserved column after the identifier.
    QTest::newRow("1.3") << QByteArray(";$FILEVERSION=1.3\r\n"
                                       ";$STARTTIME=40023.5245451516\r\n"
                                       ";---+-- ------+------ +- --+-- ----+--- +- -+-- -+ -- -- -- -- -- -- --\r\n"
                                       "     1)      1059.900 1  Rx        0300 -  7    00 00 00 00 04 00 00\r\n"
                                       "     2)      1298.945 2  Tx        0400 -  2    00 00\r\n"
                                       "     3)      1349.222 1  Error     0001 -  4    00 08 00 7F\r\n"
                                       "     4)      1352.743 1  Rx        0100 -  3    RTR\r\n")
                         << 3
                         << QStringList{"1248870921.760998 can0 300#00000000040000 Rx",
                                        "1248870922.000043 can1 400#0000 Tx",
                                        "1248870922.050320 can0 20000288#0000810800007F00 Rx",
                                        "1248870922.053841 can0 100#R3 Rx"};
    // The description's 2.0: $COLUMNS, record types, lengths in bytes, an
    // ER record without identifier or length, a state and a counter change.
    QTest::newRow("2.0") << QByteArray(";$FILEVERSION=2.0\r\n"
                                       ";$STARTTIME=42209.4075997106\r\n"
                                       ";$COLUMNS=N,O,T,I,d,l,D\r\n"
                                       ";---+-- ------+------ +- --+----- +- +- +- -- -- -- -- -- -- --\r\n"
                                       "      1      1059.900 DT     0300 Rx 7  00 00 00 00 04 00 00\r\n"
                                       "      2      1334.416 FD     0500 Tx 12 01 02 03 04 05 06 07 08 09 0A 0B 0C\r\n"
                                       "      3      1334.522 ER          Rx    04 00 02 00 00\r\n"
                                       "      4      1334.531 ST          Rx    00 00 00 08\r\n"
                                       "      5      1334.643 EC          Rx    02 02\r\n"
                                       "      6      1335.156 DT 18EFC034 Tx 8  01 02 03 04 05 06 07 08\r\n"
                                       "      7      1336.543 RR     0100 Rx 3\r\n")
                         << 4
                         << QStringList{"1437731217.674896 can0 300#00000000040000 Rx",
                                        "1437731217.949412 can0 500##00102030405060708090A0B0C Tx",
                                        "1437731217.949518 can0 20000088#0000840200000000 Rx",
                                        "1437731217.950152 can0 18EFC034#0102030405060708 Tx",
                                        "1437731217.951539 can0 100#R3 Rx"};
    // The description's 2.1: the bus and reserved columns, length codes,
    // every FD type, events for one bus and for all; a classic length code
    // above 8 as can-utils keeps it.
    QTest::newRow("2.1") << QByteArray(";$FILEVERSION=2.1\r\n"
                                       ";$STARTTIME=41766.4648963872\r\n"
                                       ";$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"
                                       ";---+-- ------+------ +- +- --+----- +- +- +--- +- -- -- -- -- -- -- --\r\n"
                                       "      1      1059.900 DT 1      0300 Rx -  7    00 00 00 00 04 00 00\r\n"
                                       "      2      1334.416 FD 2      0500 Tx -  9    01 02 03 04 05 06 07 08 09 0A 0B 0C\r\n"
                                       "      3      1334.417 FB 1  18EFC034 Rx -  2    AA BB\r\n"
                                       "      4      1334.418 FE 1      0123 Rx -  0\r\n"
                                       "      5      1334.419 BI 2      0124 Rx -  10   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n"
                                       "      6      1334.222 ER 1         - Rx -  5    04 00 02 08 00\r\n"
                                       "      7      1334.224 EV 1  User-defined event for bus 1\r\n"
                                       "      8      1334.225 EV -  User-defined event for all busses\r\n"
                                       "      9      1334.231 ST 1         - Rx -  4    00 00 00 08\r\n"
                                       "     10      1334.643 EC 1         - Rx -  2    02 02\r\n"
                                       "     11      1336.543 RR 2      0100 Rx -  3\r\n"
                                       "     12      1337.000 DT 1      0101 Tx -  12   01 02 03 04 05 06 07 08\r\n")
                         << 5
                         << QStringList{"1399460968.107754 can0 300#00000000040000 Rx",
                                        "1399460968.382270 can1 500##00102030405060708090A0B0C Tx",
                                        "1399460968.382271 can0 18EFC034##1AABB Rx",
                                        "1399460968.382272 can0 123##2 Rx",
                                        "1399460968.382273 can1 124##3000102030405060708090A0B0C0D0E0F Rx",
                                        "1399460968.382076 can0 20000288#0000840200000008 Rx",
                                        "1399460968.384397 can1 100#R3 Rx",
                                        "1399460968.384854 can0 101#0102030405060708_C Tx"};
}

void TrcLogTest::readsEachVersion()
{
    QFETCH(QByteArray, file);
    QFETCH(int, version);
    QFETCH(QStringList, frames);
    const Read read = ReadTrc(file, true);
    QCOMPARE(read.frames, frames);
    QCOMPARE(int(read.version), version);
    QVERIFY(logs::LooksLikeTrc(file.toStdString()));
}

void TrcLogTest::startTimeRoundTrips_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Berlin, with summer time") << QByteArray("Europe/Berlin");
}

void TrcLogTest::startTimeRoundTrips()
{
    QFETCH(QByteArray, zone);
    const Zone local(zone);
    // Random microseconds of 1900 to 2100, and every edge of a day and of a
    // second: written, parsed again, the same, but in the hour that the end
    // of summer time repeats, whose local time stands for the first pass.
    std::mt19937_64 random(33);
    std::vector<LogTime> starts;
    for (int i = 0; i < 200000; ++i)
        starts.push_back({std::int64_t(random() % 6311433600) - 2208988800, std::uint32_t(random() % 1000000 * 1000)});
    for (const std::int64_t day : {std::int64_t(0), std::int64_t(1767225600), std::int64_t(-2208988800 + 86400)})
        for (const std::int64_t second : {0, 1, 43200, 86399})
            for (const std::uint32_t micros : {0u, 1u, 499999u, 500000u, 999999u})
                starts.push_back({day + second, micros * 1000});
    int repeated = 0;
    for (const LogTime &start : starts) {
        char text[logs::MaxStartTimeChars];
        const std::optional<std::size_t> written = logs::WriteTrcStartTime(text, start);
        QVERIFY(written);
        const std::optional<LogTime> back = logs::ParseTrcStartTime({text, *written});
        QVERIFY(back);
        if (back->seconds == start.seconds - 3600 && logs::FromLocal(logs::ToLocal(start.seconds)) != start.seconds) {
            ++repeated;
            continue;
        }
        QVERIFY2(*back == start, text);
    }
    QVERIFY(zone == "UTC" ? repeated == 0 : repeated > 0);
    // Nanoseconds are dropped, a value of more digits rounds to the
    // microsecond, one past the day's end carries into the next.
    char text[logs::MaxStartTimeChars];
    const std::size_t written = *logs::WriteTrcStartTime(text, {0, 999999999});
    QCOMPARE(QByteArray(text, qsizetype(written)),
             zone == "UTC" ? QByteArray("25569.000011574063") : QByteArray("25569.041678240729"));
    QCOMPARE(logs::ParseTrcStartTime("25569.00001157406"), (std::optional<LogTime>(LogTime{-3600 * (zone != "UTC"), 999999000})));
    QCOMPARE(logs::ParseTrcStartTime("25568.99999999999999999"), (std::optional<LogTime>(LogTime{-3600 * (zone != "UTC"), 0})));
    QCOMPARE(logs::ParseTrcStartTime("25569"), (std::optional<LogTime>(LogTime{-3600 * (zone != "UTC"), 0})));
    for (const char *bad : {"", ".5", "x", "25569.5x", "-1.5", "2958466", "25569.5 7"})
        QVERIFY2(!logs::ParseTrcStartTime(bad), bad);
    QVERIFY(!logs::WriteTrcStartTime(text, {-2209161600 - 86400 * 2, 0}));
}

void TrcLogTest::startTimeIsLocal()
{
    // 2023-03-15 12:00 on the clock: 12:00 UTC, 11:00 UTC in Berlin's
    // winter time, 01:00 UTC in Sydney's summer time.
    const std::pair<const char *, std::int64_t> zones[] = {
        {"UTC", 1678881600}, {"Europe/Berlin", 1678878000}, {"Australia/Sydney", 1678842000}};
    for (const auto &[zone, seconds] : zones) {
        const Zone local(zone);
        const Read read = ReadTrc(";$FILEVERSION=2.1\n;$STARTTIME=45000.5\n 1 1.000 DT 1 0100 Rx - 0\n");
        QCOMPARE(read.frames, QStringList{QString::number(seconds) + ".001000 can0 100# Rx"});
    }
}

void TrcLogTest::roundTripsToTheMicrosecond_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("start");
    QTest::newRow("UTC") << QByteArray("UTC") << qint64(1767225600);
    QTest::newRow("Berlin, winter") << QByteArray("Europe/Berlin") << qint64(1767225600);
    // Three hours before summer time begins, so that the log runs across it.
    QTest::newRow("Berlin, into summer time") << QByteArray("Europe/Berlin") << qint64(1774749600 - 3 * 3600);
}

void TrcLogTest::roundTripsToTheMicrosecond()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, start);
    const Zone local(zone);
    const std::vector<LogFrame> frames = CandumpFrames({start, 123456000}, true, 20000, 7);
    const std::string written = WriteTrc(frames);
    const std::vector<LogFrame> read = ReadFrames(written);
    QCOMPARE(read.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        QCOMPARE(Describe(read[i]), Describe(frames[i]));
    // And written again, the same bytes.
    QCOMPARE(WriteTrc(read), written);
}

void TrcLogTest::version11KeepsTenthsOfMilliseconds()
{
    std::vector<LogFrame> frames = CandumpFrames({1767225600, 5000}, false, 5000, 11);
    for (LogFrame &frame : frames)
        frame.interface = "can0";
    const std::string written = WriteTrc(frames, logs::TrcVersion::V1_1);
    QVERIFY(written.rfind(";$FILEVERSION=1.1\r\n;$STARTTIME=46023.000000000058\r\n", 0) == 0);
    const std::vector<LogFrame> read = ReadFrames(written);
    QCOMPARE(read.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        LogFrame expected = frames[i];
        // Floored to 0.1 ms from the start; an error line has no direction.
        const std::int64_t micros = (expected.time.seconds - 1767225600) * 1000000 + expected.time.nanos / 1000 - 5;
        const std::int64_t floored = micros / 100 * 100 + 5;
        expected.time = {1767225600 + floored / 1000000, std::uint32_t(floored % 1000000 * 1000)};
        if (expected.kind == FrameKind::Error)
            expected.transmitted = false;
        QCOMPARE(Describe(read[i]), Describe(expected));
    }
    QCOMPARE(WriteTrc(read, logs::TrcVersion::V1_1), written);
    // A frame before the first one: a negative offset, floored too.
    frames.resize(1);
    frames.push_back(frames[0]);
    frames[1].time = {frames[0].time.seconds - 1, 999950000};
    const std::string back = WriteTrc(frames, logs::TrcVersion::V1_1);
    QVERIFY2(back.find(")        -0.1  ") != std::string::npos, back.c_str());
    QCOMPARE(ReadFrames(back)[1].time, (LogTime{frames[0].time.seconds - 1, 999905000}));
}

void TrcLogTest::writerRefuses_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<bool>("fd");
    QTest::addColumn<qint64>("later");
    QTest::addColumn<QString>("error");
    QTest::newRow("a second bus in 1.1") << 1 << "can1" << false << qint64(0)
                                         << "t.trc: TRC 1.1 has one bus, and can1 would be bus 2 (TRC 2.1 has them all)";
    QTest::newRow("CAN FD in 1.1") << 1 << "can0" << true << qint64(0)
                                   << "t.trc: TRC 1.1 holds no CAN FD frame (TRC 2.1 does)";
    QTest::newRow("version 2.0") << 4 << "can0" << false << qint64(0) << "t.trc: TRC is written as 2.1 or 1.1, not 2.0";
    QTest::newRow("a frame 32 years after the first")
        << 5 << "can0" << false << qint64(1000000000)
        << "t.trc: TRC offsets go up to 31 years, and can0 has a frame 31 years from the first";
    QTest::newRow("a frame 32 years before the first")
        << 5 << "can0" << false << qint64(-1000000000)
        << "t.trc: TRC offsets go up to 31 years, and can0 has a frame -31 years from the first";
}

void TrcLogTest::writerRefuses()
{
    QFETCH(int, version);
    QFETCH(QString, interface);
    QFETCH(bool, fd);
    QFETCH(qint64, later);
    QFETCH(QString, error);
    const std::string name = interface.toStdString();
    LogFrame frame;
    frame.interface = name;
    frame.fd = fd;
    frame.time.seconds = 1000000000;
    std::vector<LogFrame> frames{frame};
    if (later != 0) {
        // 1e12 ms from the first is too far, one microsecond less is not.
        frame.time = later > 0 ? LogTime{1999999999, 999999000} : LogTime{0, 1000};
        frames.push_back(frame);
        frame.time = {1000000000 + later, 0};
        frames.push_back(frame);
    }
    try {
        WriteTrc(frames, logs::TrcVersion(version));
        QFAIL("written");
    } catch (const logs::LogError &refused) {
        QCOMPARE(refused.Message, error);
    }
}

void TrcLogTest::channelsOfOtherNames()
{
    StringSink sink("t.trc");
    logs::TrcWriter writer(sink, {logs::TrcVersion::V2_1, logs::ChannelMap({{"can1", 0}})});
    LogFrame frame;
    for (const char *name : {"g0.102c1", "can1", "can0", "g0.102c1"}) {
        frame.interface = name;
        writer.Write(frame);
    }
    writer.Finish();
    QCOMPARE(ReadTrc(QByteArray::fromStdString(sink.text)).frames,
             (QStringList{"0.000000 can1 000# Rx", "0.000000 can0 000# Rx", "0.000000 can2 000# Rx",
                          "0.000000 can1 000# Rx"}));
    QCOMPARE(writer.Channels().Chosen(), (std::vector<std::pair<std::string, int>>{{"g0.102c1", 1}, {"can0", 2}}));
    // A file without frames has a header only, and no start.
    StringSink empty("e.trc");
    logs::TrcWriter none(empty);
    none.Finish();
    QVERIFY(empty.text.rfind(";$FILEVERSION=2.1\r\n;$COLUMNS=", 0) == 0);
    QVERIFY(ReadTrc(QByteArray::fromStdString(empty.text)).frames.isEmpty());
}

void TrcLogTest::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("frames");
    const QByteArray head = ";$FILEVERSION=2.1\n;$STARTTIME=25569\n;$COLUMNS=N,O,T,B,I,d,R,L,D\n"
                            " 1 1.000 DT 1 0100 Rx - 1 11\n";
    const QByteArray tail = " 3 3.000 DT 1 0100 Rx - 1 33\n";
    const std::pair<const char *, const char *> lines[] = {
        {" x 2.000 DT 1 0100 Rx - 1 22", "no message number"},
        {" 2 2,000 DT 1 0100 Rx - 1 22", "no time offset in milliseconds"},
        {" 2 1000000000000.000 DT 1 0100 Rx - 1 22", "no time offset in milliseconds"},
        {" 2 2.000 XX 1 0100 Rx - 1 22", "not a record type (DT, FD, FB, FE, BI, RR, ER, ST, EC, EV)"},
        {" 2 2.000 DT 0 0100 Rx - 1 22", "no bus from 1 to 256"},
        {" 2 2.000 DT 257 0100 Rx - 1 22", "no bus from 1 to 256"},
        {" 2 2.000 DT 1 01G0 Rx - 1 22", "no identifier of up to eight hex digits"},
        {" 2 2.000 DT 1 0800 Rx - 1 22", "an 11-bit identifier goes up to 7FF"},
        {" 2 2.000 DT 1 20000000 Rx - 1 22", "an extended identifier goes up to 1FFFFFFF"},
        {" 2 2.000 DT 1 0100 Rq - 1 22", "no Rx or Tx"},
        {" 2 2.000 DT 1 0100 Rx - 2 22", "not as many data bytes as the length says"},
        {" 2 2.000 DT 1 0100 Rx - 1 22 33", "not as many data bytes as the length says"},
        {" 2 2.000 DT 1 0100 Rx - 1 2G", "not as many data bytes as the length says"},
        {" 2 2.000 FD 1 0100 Rx - 16", "no data length code from 0 to 15"},
        {" 2 2.000 ER 1 - Rx - 5 04 00 02 08", "an error record has five bytes"},
        {" 2 2.000 ER 1 - Rq - 5 04 00 02 08 00", "no Rx or Tx"},
    };
    for (const auto &[line, reason] : lines)
        QTest::newRow(line) << head + line + '\n' + tail << "t.trc:5" << QString("not a TRC 2.1 line: ") + reason << 2;
    QTest::newRow("a line of 70000 bytes") << head + QByteArray(70000, 'x') + '\n' + tail << "t.trc:5"
                                           << "not a TRC line: longer than 64 KiB" << 2;
    QTest::newRow("a last line cut short") << head + " 2 2.000 DT 1 0100 Rx - 8 22 33" << "t.trc:5"
                                           << "not a TRC 2.1 line: not as many data bytes as the length says" << 1;
    QTest::newRow("a start time of a comma")
        << QByteArray(";$FILEVERSION=2.1\n;$STARTTIME=45000,5\n 1 1.000 DT 1 0100 Rx - 1 11\n") << "t.trc:2"
        << "not a TRC start time (days since 1899-12-30): ;$STARTTIME=45000,5" << 1;
    const QByteArray first = ";$FILEVERSION=1.1\n     1)      1.0  Rx         0100  1  11\n";
    const std::pair<const char *, const char *> firstLines[] = {
        {"     2)      2.0  Rq         0100  1  22", "not a message type (Rx, Tx, Error, Warng)"},
        {"     2)      2.0  Error      0001  4  00 19 08", "an error line has four bytes"},
        {"     2)      2.0  Rx         0100  1  RTR 22", "nothing follows RTR"},
        {"     2)      2.0  Rx         0100  16 22", "no data length code from 0 to 15"},
    };
    for (const auto &[line, reason] : firstLines)
        QTest::newRow(line) << first + line + '\n' << "t.trc:3" << QString("not a TRC 1.1 line: ") + reason << 1;
}

void TrcLogTest::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QFETCH(int, frames);
    const Read read = ReadTrc(file);
    QCOMPARE(read.frames.size(), frames);
    QCOMPARE(read.skipCount, std::uint64_t(1));
    QCOMPARE(QString::fromStdString(read.skips[0].where), where);
    QCOMPARE(QString::fromStdString(read.skips[0].reason), reason);
    try {
        ReadTrc(file, true);
        QFAIL("read whole where strict");
    } catch (const logs::LogError &error) {
        QCOMPARE(error.Message, where + ": " + reason);
    }
}

void TrcLogTest::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("version 3.0") << QByteArray(";$FILEVERSION=3.0\n 1 1.000 DT 1 0100 Rx - 0\n")
                                 << "t.trc:1: TRC version 3.0 is none of 1.0, 1.1, 1.2, 1.3, 2.0 and 2.1";
    QTest::newRow("columns without a length")
        << QByteArray(";$FILEVERSION=2.1\n;\n;$COLUMNS=N,O,T,B,I,d,R,D\n 1 1.000 DT 1 0100 Rx - 0\n")
        << "t.trc:3: not TRC columns (N,O,T,B,I,d,R,L or l,D, with O, T, I, d, a length and D last): N,O,T,B,I,d,R,D";
    QTest::newRow("columns after the data")
        << QByteArray(";$FILEVERSION=2.0\n;$COLUMNS=N,O,T,I,d,D,l\n 1 1.000 DT 0100 Rx 0\n")
        << "t.trc:2: not TRC columns (N,O,T,B,I,d,R,L or l,D, with O, T, I, d, a length and D last): N,O,T,I,d,D,l";
}

void TrcLogTest::unreadableFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    try {
        ReadTrc(file);
        QFAIL("read");
    } catch (const logs::LogError &refused) {
        QCOMPARE(refused.Message, error);
    }
}

void TrcLogTest::sniffing_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("trc");
    QTest::newRow("$FILEVERSION after a byte order mark") << QByteArray("\xEF\xBB\xBF;$FILEVERSION=2.1\r\n") << true;
    QTest::newRow("$STARTTIME after comments") << QByteArray(";\n;  x\n;$STARTTIME=45000.5\n") << true;
    QTest::newRow("1.0 header, then a line") << QByteArray(";###\n;   x\n     1)      1841  0001  8  00\n") << true;
    QTest::newRow("a 1.x line alone") << QByteArray("  12)  1.5  Rx  0100  0\n") << true;
    QTest::newRow("a 2.x line, cut short") << QByteArray("; x\n      1      1059.900 DT") << true;
    QTest::newRow("comments only") << QByteArray(";###\n;   x\n") << false;
    QTest::newRow("ASC") << QByteArray("date Mon Jan 5 12:00:00.000 am 2026\nbase hex  timestamps absolute\n") << false;
    QTest::newRow("candump") << QByteArray("(1767225600.000000) can0 123#11\n") << false;
    QTest::newRow("an INI file") << QByteArray("; settings\n[main]\nkey=1\n") << false;
    QTest::newRow("a number and words") << QByteArray("12 apples\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TrcLogTest::sniffing()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, trc);
    QCOMPARE(logs::LooksLikeTrc(head.toStdString()), trc);
}

void TrcLogTest::pythonCanParsesOurStartTimes()
{
    // Of every start written before June 2079, python's parse (a double,
    // rounded to the microsecond) gives the same local time.
    std::mt19937_64 random(5);
    QByteArray values;
    std::vector<LogTime> starts;
    for (int i = 0; i < 20000; ++i) {
        starts.push_back({std::int64_t(random() % 3453000000), std::uint32_t(random() % 1000000 * 1000)});
        char text[logs::MaxStartTimeChars];
        values += QByteArray(text, qsizetype(*logs::WriteTrcStartTime(text, starts.back()))) + '\n';
    }
    const QList<QByteArray> lines = RunPython({Script("pycan_trc_read.py"), "--start-times"}, values).split('\n');
    QVERIFY(lines.size() > qsizetype(starts.size()));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const logs::CivilTime local = logs::ToLocal(starts[i].seconds);
        const QString expected = QString("%1 %2 %3 %4 %5 %6 %7")
                                     .arg(local.year)
                                     .arg(local.month)
                                     .arg(local.day)
                                     .arg(local.hour)
                                     .arg(local.minute)
                                     .arg(local.second)
                                     .arg(starts[i].nanos / 1000);
        QCOMPARE(QString(lines[qsizetype(i)]), expected);
    }
}

void TrcLogTest::pythonCanReadsOurs_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("2.1") << 5;
    QTest::newRow("1.1") << 1;
}

void TrcLogTest::pythonCanReadsOurs()
{
    QFETCH(int, version);
    const bool first = version == 1;
    // Debian's python-can reads DT records of 2.1 and Rx/Tx lines of 1.1
    // (not RTR, which it fails on); its times are the offsets.
    std::vector<LogFrame> frames = CandumpFrames({1767225600, 250000000}, !first, 3000, 3);
    if (first) {
        frames.erase(std::remove_if(frames.begin(), frames.end(),
                                    [](const LogFrame &frame) { return frame.kind == FrameKind::Remote; }),
                     frames.end());
        for (LogFrame &frame : frames)
            frame.interface = "can0";
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("ours.trc");
    {
        logs::FileSink sink(path.toStdString());
        logs::TrcWriter writer(sink, {logs::TrcVersion(version), logs::ChannelMap()});
        for (const LogFrame &frame : frames)
            writer.Write(frame);
        writer.Finish();
        sink.Commit();
    }
    const QList<QByteArray> lines = RunPython({Script("pycan_trc_read.py"), path}, {}).split('\n');
    int compared = 0;
    const std::int64_t step = first ? 100 : 1;
    for (const LogFrame &frame : frames) {
        // It fails on classic length codes above 8 (too few bytes for them).
        if (frame.kind != FrameKind::Data || frame.fd || frame.dlc > 8)
            continue;
        QVERIFY(compared < lines.size());
        const QJsonObject theirs = QJsonDocument::fromJson(lines[compared++]).object();
        const std::int64_t micros = (frame.time.seconds - frames[0].time.seconds) * 1000000 +
                                    std::int64_t(frame.time.nanos / 1000) - std::int64_t(frames[0].time.nanos / 1000);
        QCOMPARE(std::llround(theirs["t"].toDouble() * 1e6), micros / step * step);
        QCOMPARE(theirs["channel"].toInt(), frame.interface == "can1" ? 2 : 1);
        QCOMPARE(std::uint32_t(theirs["id"].toInteger()), frame.id);
        QCOMPARE(theirs["extended"].toBool(), frame.extended);
        QCOMPARE(theirs["dlc"].toInt(), int(frame.dlc));
        QCOMPARE(theirs["data"].toString(),
                 QByteArray(reinterpret_cast<const char *>(frame.data.data()), frame.length).toHex());
        QCOMPARE(theirs["rx"].toBool(), !frame.transmitted);
    }
    QVERIFY(compared > 1000);
    QCOMPARE(lines.mid(compared), QList<QByteArray>{""});
}

void TrcLogTest::oursReadsPythonCans_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("2.1") << "2.1";
    QTest::newRow("1.0") << "1.0";
}

void TrcLogTest::oursReadsPythonCans()
{
    QFETCH(QString, version);
    // Classic data frames (what it writes), of can0 and can1 for 2.1; its
    // $STARTTIME is no start, so times are compared as offsets from the first.
    std::mt19937 random(9);
    QByteArray input;
    std::vector<std::int64_t> micros;
    QStringList expected;
    std::int64_t at = 0;
    for (int i = 0; i < 2000; ++i) {
        at += random() % 100000;
        micros.push_back(at);
        const bool extended = random() % 2;
        const std::uint32_t id = std::uint32_t(random()) & (extended ? 0x1FFFFFFF : 0x7FF);
        const int dlc = int(random() % 9);
        QByteArray data(dlc, '\0');
        for (char &byte : data)
            byte = char(random());
        const bool second = version == "2.1" && random() % 2;
        const bool rx = version == "1.0" || random() % 2;
        input += QJsonDocument(QJsonObject{{"t", 1000.0 + double(at) / 1e6},
                                           {"channel", second ? "can1" : "can0"},
                                           {"id", qint64(id)},
                                           {"extended", extended},
                                           {"remote", false},
                                           {"error", false},
                                           {"fd", false},
                                           {"brs", false},
                                           {"esi", false},
                                           {"rx", rx},
                                           {"dlc", dlc},
                                           {"data", QString(data.toHex())}})
                     .toJson(QJsonDocument::Compact) +
                 '\n';
        expected << QString(second ? "can1 " : "can0 ") + QString("%1").arg(id, extended ? 8 : 3, 16, QChar('0')).toUpper() +
                        '#' + data.toHex().toUpper() + (rx ? " Rx" : " Tx");
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("theirs.trc");
    QCOMPARE(RunPython({Script("pycan_trc_write.py"), version, path}, input), QByteArray());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(logs::LooksLikeTrc(text.left(4096).toStdString()));
    const std::vector<LogFrame> read = ReadFrames(text.toStdString());
    QCOMPARE(read.size(), micros.size());
    // 1.0 has whole milliseconds.
    const std::int64_t step = version == "1.0" ? 1000 : 1;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const QString ours = Describe(read[i]);
        QCOMPARE(ours.mid(ours.indexOf(' ') + 1), expected[qsizetype(i)]);
        const std::int64_t offset = (read[i].time.seconds - read[0].time.seconds) * 1000000 +
                                    std::int64_t(read[i].time.nanos / 1000) - std::int64_t(read[0].time.nanos / 1000);
        const std::int64_t theirs = micros[i] - micros[0];
        QVERIFY2(std::abs(offset - (theirs + step / 2) / step * step) <= (step > 1 ? step : 1),
                 qPrintable(QString("%1: %2 us, written at %3").arg(i).arg(offset).arg(theirs)));
    }
}

QTEST_GUILESS_MAIN(TrcLogTest)
#include "tst_trclog.moc"
