// SPDX-License-Identifier: GPL-3.0-or-later
#include "AscReader.h"
#include "AscTestFrames.h"
#include "AscWriter.h"
#include "ByteSink.h"
#include "ByteSource.h"
#include "LogError.h"

#include <QtTest>

// The ASC log: every variant of the analysis tools' files read, damaged
// files skipped line by line where they are damaged, frames written and
// read back alike, and can-utils (asc2log, log2asc) and python-can as the
// other readers and writers.
class AscLogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void framesTooFarApartAreRefused();
    void readsEachVariant_data();
    void readsEachVariant();
    void damagedLinesAreSkippedWhereTheyAre_data();
    void damagedLinesAreSkippedWhereTheyAre();
    void toldByItsContent_data();
    void toldByItsContent();
    void writesWhatOthersRead();
    void roundTrips_data();
    void roundTrips();
    void asc2logReadsOurs_data();
    void asc2logReadsOurs();
    void readsWhatLog2ascWrites_data();
    void readsWhatLog2ascWrites();
    void pythonCanReadsOurs_data();
    void pythonCanReadsOurs();
    void readsWhatPythonCanWrites_data();
    void readsWhatPythonCanWrites();

private:
    QTemporaryDir folder;
    // A German locale of its own for asc2log, which reads a 24-hour date
    // only in one.
    QTemporaryDir locales;
};

namespace {

struct ReadResult {
    QStringList frames;
    QStringList skips; // "LINE: reason", the file's name left out
};

QString WriteFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

ReadResult ReadPath(const QString &path, bool strict = false)
{
    const auto source = logs::ByteSource::Open(path.toStdString());
    logs::AscReader reader(*source, strict);
    ReadResult result;
    logs::LogFrame frame;
    while (reader.Next(frame))
        result.frames << CandumpLine(frame);
    for (const logs::Skip &skip : reader.Skips())
        result.skips << QString::fromStdString(skip.where).mid(path.size() + 1) + ": " +
                            QString::fromStdString(skip.reason);
    return result;
}

ReadResult Read(const QTemporaryDir &folder, const QByteArray &text, bool strict = false)
{
    return ReadPath(WriteFile(folder, "read.asc", text), strict);
}

QByteArray Written(const QTemporaryDir &folder, const std::vector<logs::LogFrame> &frames,
                   logs::ChannelMap channels = logs::ChannelMap())
{
    const QString path = folder.filePath("written.asc");
    {
        logs::FileSink sink(path.toStdString());
        logs::AscWriter writer(sink, std::move(channels));
        for (const logs::LogFrame &frame : frames)
            writer.Write(frame);
        writer.Finish();
        sink.Commit();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Frames of can0 and can1 of each kind that candump logs: data of every
// length, extended and standard, remote with a length, an error frame as
// ASC holds one, FD with and without BRS and ESI, Rx and Tx, a length code
// above 8; microseconds that a float sum of offsets would lose.
const QStringList LogOfEveryKind = {
    "(1767225600.123456) can0 123#0102 R",
    "(1767225600.123457) can1 1ABCDEF0#1122334455667788 T",
    "(1767225601.000000) can0 7FF# R",
    "(1767225601.999999) can1 00000001#R8 R",
    "(1767225602.500000) can0 321#R T",
    "(1767225603.000001) can1 20000080#0000000000000000",
    "(1767225604.250000) can0 7A5##1112233445566778899AABBCC R",
    "(1767225605.000100) can1 1FFFFFFF##3" + QString("00112233445566778899AABBCCDDEEFF").repeated(4) + " T",
    "(1767225605.000200) can0 010##0 R",
    "(1767225605.000300) can1 010##2AABBCCDDEEFF0011 R",
    "(1767225606.000000) can0 0AB#0102030405060708_C R",
    "(1767307200.654321) can1 5A5#55 R",
};

QProcessEnvironment ZoneEnvironment(const QByteArray &zone)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TZ", QString::fromLatin1(zone));
    return environment;
}

QString Run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
            const QByteArray &input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        qFatal("cannot start %s", qPrintable(program));
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList Lines(const QString &text) { return text.split('\n', Qt::SkipEmptyParts); }

// python-can's view of a frame: its time to the microsecond (written as
// text, read as a float), its dlc the data length (a remote frame's requested
// one), an error frame has no identifier and no data.
QString PythonView(const QJsonObject &frame)
{
    return QString("%1 ch%2 %3%4 %5%6%7%8%9 %10 %11 %12")
        .arg(frame["t"].toVariant().toDouble(), 0, 'f', 6)
        .arg(frame["channel"].toInt())
        .arg(frame["id"].toInteger(), 0, 16)
        .arg(frame["extended"].toBool() ? "x" : "")
        .arg(frame["remote"].toBool() ? "r" : "-")
        .arg(frame["error"].toBool() ? "e" : "-")
        .arg(frame["fd"].toBool() ? "f" : "-")
        .arg(frame["brs"].toBool() ? "b" : "-")
        .arg(frame["esi"].toBool() ? "s" : "-")
        .arg(frame["rx"].toBool() ? "Rx" : "Tx")
        .arg(frame["dlc"].toInt())
        .arg(frame["data"].toString());
}

QJsonObject PythonFrame(const logs::LogFrame &frame)
{
    const bool error = frame.kind == logs::FrameKind::Error;
    const bool remote = frame.kind == logs::FrameKind::Remote;
    const int channel = QString::fromLatin1(frame.interface.data(), qsizetype(frame.interface.size())).mid(3).toInt();
    return {
        {"t", QString("%1.%2").arg(frame.time.seconds).arg(frame.time.nanos / 1000, 6, 10, QChar('0'))},
        {"channel", channel},
        {"id", error ? 0 : qint64(frame.id)},
        {"extended", error || frame.extended},
        // python-can takes an FD frame of no data for a remote frame.
        {"remote", remote || (frame.fd && frame.length == 0)},
        {"error", error},
        {"fd", frame.fd},
        {"brs", frame.bitRateSwitch},
        {"esi", frame.errorState},
        {"rx", error || !frame.transmitted},
        {"dlc", error ? 0 : remote ? frame.dlc : logs::FdLength(frame.dlc)},
        {"data", error ? QString() : QString(QByteArray(reinterpret_cast<const char *>(frame.data.data()), frame.length).toHex())},
    };
}

const QByteArray Header = "date Sat Sep 30 15:06:13.191 2017\nbase hex  timestamps absolute\ninternal events logged\n";

} // namespace

void AscLogTest::initTestCase()
{
    QVERIFY(folder.isValid() && locales.isValid());
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE")});
    QVERIFY(localedef.waitForFinished(60000));
    QVERIFY2(QFileInfo::exists(locales.filePath("de_DE/LC_TIME")), localedef.readAllStandardError().constData());
}

void AscLogTest::readsEachVariant_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("frames");
    // 2017-09-30 15:06:13.191 UTC is 1506784 ... : every row below in UTC
    // unless its zone says otherwise.
    QTest::newRow("German date, trigger block of the same (CANoe 9 in German, python-can's logfile.asc)")
        << QByteArray("UTC")
        << QByteArray("date Sam Sep 30 15:06:13.191 2017\nbase hex  timestamps absolute\ninternal events logged\n"
                      "// version 9.0.0\nBegin Triggerblock Sam Sep 30 15:06:13.191 2017\n   0.000000 Start of measurement\n"
                      "   2.501000 1  123             Rx   d 2 01 02\nEnd TriggerBlock\n")
        << QStringList{"(1506783975.692000) can0 123#0102 R"};
    QTest::newRow("German weekday of two letters, in Berlin's summer time (CANoe in German)")
        << QByteArray("Europe/Berlin") << QByteArray("date Sa Sep 30 15:06:13.191 2017\n 0.5 1 1 Rx d 0\n")
        << QStringList{"(1506776773.691000) can0 001# R"};
    QTest::newRow("English, am, a day of one digit (CANoe in English)")
        << QByteArray("UTC") << QByteArray("date Tue Jan 5 09:14:01.123 am 2027\n 0.000001 1 1 Rx d 0\n")
        << QStringList{"(1799140441.123001) can0 001# R"};
    QTest::newRow("PM in capitals in the trigger block, which goes before the date (python-can's test_CanMessage.asc)")
        << QByteArray("UTC")
        << Header + "Begin Triggerblock Sat Sep 30 10:06:13.191 PM 2017\n     2.5010 2   C8             Tx   d 8 09 08 07 06 05 04 03 02\n"
        << QStringList{"(1506809175.692000) can1 0C8#0908070605040302 T"};
    QTest::newRow("12 am is midnight, 12 pm noon (CANoe in English)")
        << QByteArray("UTC")
        << QByteArray("date Fri Jan 01 12:00:00.000 am 2027\n 0.0 1 1 Rx d 0\n"
                      "Begin Triggerblock Fri Jan 01 12:00:00.000 pm 2027\n 0.0 1 2 Rx d 0\n")
        << QStringList{"(1798761600.000000) can0 001# R", "(1798804800.000000) can0 002# R"};
    QTest::newRow("German months: März in UTF-8 and Latin-1, Mrz, Mai, Okt, Dez (CANoe in German)")
        << QByteArray("UTC")
        << QByteArray("date Di M\xc3\xa4r 02 10:00:00 2027\n 0.0 1 1 Rx d 0\nBegin Triggerblock Di M\xe4r 02 10:00:00 2027\n 0.0 1 1 Rx d 0\n"
                      "Begin Triggerblock Di Mrz 02 10:00:00 2027\n 0.0 1 1 Rx d 0\nBegin Triggerblock Mo Mai 03 10:00:00 2027\n 0.0 1 1 Rx d 0\n"
                      "Begin Triggerblock Fr Okt 01 10:00:00 2027\n 0.0 1 1 Rx d 0\nBegin Triggerblock Fr Dez 31 23:59:59.999999 2027\n 0.000001 1 1 Rx d 0\n")
        << QStringList{"(1803981600.000000) can0 001# R", "(1803981600.000000) can0 001# R", "(1803981600.000000) can0 001# R",
                       "(1809338400.000000) can0 001# R", "(1822384800.000000) can0 001# R", "(1830297600.000000) can0 001# R"};
    QTest::newRow("a point without its fraction (python-can 4.1, which sometimes cuts the digits away)")
        << QByteArray("UTC") << QByteArray("date Tue Jan 05 06:05:55. AM 2027\n 0.5 1 1 Rx d 0\n")
        << QStringList{"(1799129155.500000) can0 001# R"};
    QTest::newRow("ctime's date, no fraction (can-utils' log2asc)")
        << QByteArray("UTC") << QByteArray("date Tue Jan  5 09:14:01 2027\nbase hex  timestamps absolute\nno internal events logged\n"
                                           "   0.250000 1  123x            Rx   d 1 AA\n")
        << QStringList{"(1799140441.250000) can0 00000123#AA R"};
    QTest::newRow("trigger block without a date: the header's (CANoe)")
        << QByteArray("UTC") << Header + "Begin Triggerblock\n   1.000000 1 1 Rx d 0\nEnd TriggerBlock\n"
        << QStringList{"(1506783974.191000) can0 001# R"};
    QTest::newRow("no date at all: offsets from 1970 (a hand-made file)")
        << QByteArray("UTC") << QByteArray("base hex  timestamps absolute\n   1.5 1 1 Rx d 0\n")
        << QStringList{"(1.500000) can0 001# R"};
    QTest::newRow("base dec (CANoe's decimal logging)")
        << QByteArray("UTC") << QByteArray("date Sat Sep 30 15:06:13.191 2017\nbase dec  timestamps absolute\n"
                                           "   0.000000 1  291             Rx   d 10 1 2 3 4 5 6 7 255\n   0.1 2  4095x  Tx r 8\n")
        << QStringList{"(1506783973.191000) can0 123#01020304050607FF_A R", "(1506783973.291000) can1 00000FFF#R8 T"};
    QTest::newRow("timestamps relative, each from the event before, whatever its kind (CANoe)")
        << QByteArray("UTC") << QByteArray("date Sat Sep 30 15:06:13.191 2017\nbase hex  timestamps relative\nBegin Triggerblock\n"
                                           "   0.000000 Start of measurement\n   0.500000 1 1 Rx d 0\n   0.250000 CAN 1 Status:chip status error active\n"
                                           "   0.250000 1 2 Rx d 0\nBegin Triggerblock Sat Sep 30 15:10:00.000 2017\n   0.1 1 3 Rx d 0\n")
        << QStringList{"(1506783973.691000) can0 001# R", "(1506783974.191000) can0 002# R", "(1506784200.100000) can0 003# R"};
    QTest::newRow("events of other kinds and comments skipped without a word (python-can's logfile.asc)")
        << QByteArray("UTC")
        << Header + "//0.000000 previous log file: x.asc\n   0.015991 CAN 1 Status:chip status error passive - TxErr: 132 RxErr: 0\n"
                    "   1.015991 1  Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%\n"
                    "   3.297743 1  J1939TP FEE3p        6    0  0   -   Rx   d 23 A0 0F A6\n"
                    "   3.3 1  123  TxRq d 1 00\n   3.4 1 1 Rx d 0\n"
        << QStringList{"(1506783976.591000) can0 001# R"};
    QTest::newRow("Length, BitCount and ID fields or none, d D of 8 bytes (CANoe 9, 12)")
        << QByteArray("UTC")
        << Header + "   3.098426 1  18EBFF00x       Rx d 8 01 A0 0F A6 60 3B D1 40    Length = 273910 BitCount = 141 ID = 418119424x\n"
                    "  13.258671 1  3FF             Tx   d D 55 AA 01 02 03 04 05 06  Length = 232016 BitCount = 119 ID = 1023\n"
                    "  17.876708 2  6F9             Rx   d 8 05 0C 00 00 00 00 00 00\n"
        << QStringList{"(1506783976.289426) can0 18EBFF00#01A00FA6603BD140 R", "(1506783986.449671) can0 3FF#55AA010203040506_D T",
                       "(1506783991.067708) can1 6F9#050C000000000000 R"};
    QTest::newRow("remote frames with and without a length, with fields (python-can's test_CanRemoteMessage.asc)")
        << QByteArray("UTC")
        << Header + "   2.510001 2 100 Rx r\n   2.520002 3 200 Tx r Length = 1704000 BitCount = 145 ID = 88888888x\n"
                    "   2.584921 4 300 Rx r 8 Length = 1704000 BitCount = 145 ID = 88888888x\n"
        << QStringList{"(1506783975.701001) can1 100#R R", "(1506783975.711002) can2 200#R T", "(1506783975.775921) can3 300#R8 R"};
    QTest::newRow("error frames, bare and with details, also on a CANFD line (python-can's test_CanErrorFrames.asc)")
        << QByteArray("UTC")
        << Header + "   2.501000 1 ErrorFrame\n   3.501000 1 ErrorFrame ECC: 10100010\n"
                    "   4.501000 2 ErrorFrame Flags = 0xe CodeExt = 0x20a2 Code = 0x82 ID = 0 DLC = 0 Position = 5 Length = 11300\n"
                    "  30.806898 CANFD   5 Tx ErrorFrame Not Acknowledge error, dominant error flag fffe c7 31ca Arb. 556 44 0 0 f 64\n"
        << QStringList{"(1506783975.692000) can0 20000080#0000000000000000", "(1506783976.692000) can0 20000080#0000000000000000",
                       "(1506783977.692000) can1 20000080#0000000000000000", "(1506784003.997898) can4 20000080#0000000000000000"};
    QTest::newRow("CANFD with and without a symbolic name, BRS and ESI (python-can's test_CanFdMessage.asc)")
        << QByteArray("UTC")
        << Header + "  30.005021 CANFD   1 Rx        300                                   1 0 8  8 11 c2 03 04 05 06 07 08   102203  133   303000 e0006659 46500250 4b140250 20011736 2001040d\n"
                    "  30.005041 CANFD   2 Tx        1C4D80A7x                                   0 1 8  8 12 c2 03 04 05 06 07 08   102203  133   303000 e0006659 46500250 4b140250 20011736 2001040d\n"
                    "  30.005071 CANFD   3 Rx        30a  Generic_Name_12                  1 1 9 12 01 02 03 04 05 06 07 08 09 0A 0B 0C   102203  133   303000 e0006659\n"
        << QStringList{"(1506784003.196021) can0 300##111C2030405060708 R", "(1506784003.196041) can1 1C4D80A7##212C2030405060708 T",
                       "(1506784003.196071) can2 30A##30102030405060708090A0B0C R"};
    QTest::newRow("CANFD lines of classic frames, told by their flags, and without flags (can-utils' log2asc -f, python-can)")
        << QByteArray("UTC")
        << Header + "   1.0 CANFD   1 Rx         11                                  0 0 2  2 01 02   130000  130        0 0 0 0 0 0\n"
                    "   2.0 CANFD   3 Tx     50005x                                0 1 5 0 140000 73 200050 7a60 46500250\n"
                    "   3.0 CANFD   1 Tx    7FF   0 0 3 0\n   4.0 CANFD   1 Rx    7FF   0 0 f 64 " + QByteArray("00 ").repeated(64) + "\n"
        << QStringList{"(1506783974.191000) can0 011#0102 R", "(1506783975.191000) can2 00050005#R5 T", "(1506783976.191000) can0 7FF#R3 T",
                       "(1506783977.191000) can0 7FF##0" + QString("00").repeated(64) + " R"};
    QTest::newRow("an FD frame of more than 8 bytes whatever its flags say (python-can's test_CanFdMessage64.asc)")
        << QByteArray("UTC") << Header + "   1.0 CANFD   4 Rx        4EE    0 1 c 12 " + QByteArray("A1 ").repeated(12) + "  1331984 11 0 46500250\n"
        << QStringList{"(1506783974.191000) can3 4EE##2" + QString("A1").repeated(12) + " R"};
    QTest::newRow("a classic line of an FD frame's data length above F (python-can before 4.0)")
        << QByteArray("UTC") << Header + " 0.000000 1  123x            Rx   d 40" + QByteArray(" 3F").repeated(64) + "\n"
        << QStringList{"(1506783973.191000) can0 00000123##0" + QString("3F").repeated(64) + " R"};
    QTest::newRow("Windows line ends and a byte-order mark (a file saved on Windows)")
        << QByteArray("UTC") << QByteArray("\xef\xbb\xbf" "date Sat Sep 30 15:06:13.191 2017\r\nbase hex  timestamps absolute\r\n 1.0 1 1 Rx d 0\r\n")
        << QStringList{"(1506783974.191000) can0 001# R"};
}

void AscLogTest::readsEachVariant()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, frames);
    const ZoneGuard guard(zone);
    const ReadResult read = Read(folder, text, true);
    QCOMPARE(read.frames, frames);
}

void AscLogTest::damagedLinesAreSkippedWhereTheyAre_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("skip");
    const QByteArray good = "   1.0 1 1 Rx d 0\n";
    QTest::newRow("a last line cut in its data, as a killed logger leaves it")
        << Header + good + "   3.098426 1  18EBFF00x       Rx d 8 01 A0 0F"
        << "5: not an ASC line (fewer data bytes than its length):    3.098426 1  18EBFF00x       Rx d 8 01 A0 0F";
    QTest::newRow("cut after the identifier") << Header + good + "   3.1 1  18EBFF00x\n" + good
                                              << "5: not an ASC line (nothing after the identifier):    3.1 1  18EBFF00x";
    QTest::newRow("cut after the time") << Header + "   3.1\n" + good << "4: not an ASC line (nothing after the time):    3.1";
    QTest::newRow("a date of no known form") << "date Sat Foo 30 15:06:13.191 2017\n" + good
                                             << "1: not an ASC line (no date of a known form): date Sat Foo 30 15:06:13.191 2017";
    QTest::newRow("a trigger block's date of 25 o'clock") << Header + "Begin Triggerblock Sat Sep 30 25:06:13 2017\n" + good
        << "4: not an ASC line (no date of a known form): Begin Triggerblock Sat Sep 30 25:06:13 2017";
    QTest::newRow("base of another kind") << "base oct  timestamps absolute\n" + good
        << "1: not an ASC line (base neither hex nor dec, or timestamps neither absolute nor relative): base oct  timestamps absolute";
    QTest::newRow("a line of no kind") << Header + "hello\n" + good << "4: not an ASC line (no header line, comment or event): hello";
    QTest::newRow("channel 0") << Header + "   1.0 0 1 Rx d 0\n" + good
                               << "4: not an ASC line (a channel from 1 to 256 first):    1.0 0 1 Rx d 0";
    QTest::newRow("a standard identifier above 7FF") << Header + "   1.0 1 800 Rx d 0\n" + good
        << "4: not an ASC line (an identifier above 7FF, or above 1FFFFFFF with x):    1.0 1 800 Rx d 0";
    QTest::newRow("neither d nor r") << Header + "   1.0 1 1 Rx q 0\n" + good
                                     << "4: not an ASC line (neither d nor r after the direction):    1.0 1 1 Rx q 0";
    QTest::newRow("a data byte that is none") << Header + "   1.0 1 1 Rx d 1 ZZ\n" + good
                                              << "4: not an ASC line (a data byte that is none):    1.0 1 1 Rx d 1 ZZ";
    QTest::newRow("an FD length of 9") << Header + "   1.0 CANFD 1 Rx 1 0 0 9 9" + QByteArray(" 00").repeated(9) + "\n" + good
        << "4: not an ASC line (a data length that no FD frame has):    1.0 CANFD 1 Rx 1 0 0 9 9 00 00 00 00 00 00 00 00 00";
    QTest::newRow("a classic line's data length of 17") << Header + "   1.0 1 1 Rx d 11" + QByteArray(" 00").repeated(17) + "\n" + good
        << "4: not an ASC line (a data length that no FD frame has):    1.0 1 1 Rx d 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00...";
    QTest::newRow("BRS of 2") << Header + "   1.0 CANFD 1 Rx 1 2 0 1 1 00\n" + good
                              << "4: not an ASC line (BRS and ESI not 0 or 1):    1.0 CANFD 1 Rx 1 2 0 1 1 00";
    QTest::newRow("a line longer than 64 KiB") << Header + "   1.0 " + QByteArray(70000, 'x') + "\n" + good
                                               << "4: not an ASC line (longer than 64 KiB): ";
    QTest::newRow("control characters shown as ?") << Header + QByteArray("\x01\x02zz\n") + good
        << "4: not an ASC line (no header line, comment or event): ??zz";
}

void AscLogTest::damagedLinesAreSkippedWhereTheyAre()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, skip);
    const ReadResult read = Read(folder, text);
    QCOMPARE(read.skips, QStringList{skip});
    QVERIFY(!read.frames.isEmpty());
    try {
        Read(folder, text, true);
        QFAIL("a strict reader read a damaged file");
    } catch (const logs::LogError &error) {
        QCOMPARE(error.Message, folder.filePath("read.asc") + ':' + skip);
    }
}

void AscLogTest::toldByItsContent_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("asc");
    QTest::newRow("date first") << QByteArray("date Sat Sep 30 15:06:13.191 2017\n") << true;
    QTest::newRow("after comments and blank lines") << QByteArray("// made by hand\n\n  \r\nbase hex  timestamps absolute\n") << true;
    QTest::newRow("no internal events logged first") << QByteArray("no internal events logged\n") << true;
    QTest::newRow("a trigger block first, in capitals") << QByteArray("BEGIN TRIGGERBLOCK\n") << true;
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf" "date Sat Sep 30 15:06:13.191 2017\n") << true;
    QTest::newRow("candump") << QByteArray("(1506776773.191000) can0 123#0102\n") << false;
    QTest::newRow("TRC") << QByteArray(";$FILEVERSION=2.1\n") << false;
    QTest::newRow("BLF") << QByteArray("LOGG\x90\x00\x00\x00", 8) << false;
    QTest::newRow("a frame line first") << QByteArray("   1.0 1 1 Rx d 0\n") << false;
    QTest::newRow("begin of something else") << QByteArray("begin transaction\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void AscLogTest::toldByItsContent()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, asc);
    QCOMPARE(logs::LooksLikeAsc(std::string_view(head.constData(), std::size_t(head.size()))), asc);
    if (asc)
        return;
    try {
        Read(folder, head);
        QFAIL("read as ASC");
    } catch (const logs::LogError &error) {
        QCOMPARE(error.Message, folder.filePath("read.asc") + ": not an ASC log");
    }
}

void AscLogTest::writesWhatOthersRead()
{
    // The layout of python-can's lines, which asc2log's patterns find
    // (CANFD: " BRS ESI DLC LENGTH " before the data, the flags third after
    // it); the date of the first frame's second, so that asc2log's sum of
    // date and offset never reaches a whole second in its microseconds.
    const ZoneGuard guard("UTC");
    std::vector<QByteArray> names;
    const QByteArray text = Written(folder, FramesOf({"(1506783973.191000) can0 123#0102 R", "(1506783973.291000) can1 1ABCDEF0#R3 T",
                                                       "(1506783973.391000) can0 20000080#0000000000000000",
                                                       "(1506783974.000001) can1 300##30102030405060708090A0B0C T"},
                                                      names));
    QCOMPARE(text, QByteArray("date Sat Sep 30 15:06:13.000 2017\n"
                              "base hex  timestamps absolute\n"
                              "no internal events logged\n"
                              "Begin Triggerblock Sat Sep 30 15:06:13.000 2017\n"
                              "   0.191000 Start of measurement\n"
                              "   0.191000 1  123             Rx   d 2 01 02\n"
                              "   0.291000 2  1ABCDEF0x       Tx   r 3\n"
                              "   0.391000 1  ErrorFrame\n"
                              "   1.000001 CANFD   2 Tx        300                                   1 1 9 12 01 02 03 04 05 06 07 08 09 0A 0B 0C"
                              "        0    0     7000        0        0        0        0        0\n"
                              "End TriggerBlock\n"));
    // Interfaces of other names take the channels that canN leaves free.
    logs::LogFrame frame = FramesOf({"(1506783973.191000) can0 123#0102 R"}, names)[0];
    frame.interface = "g0.102c1";
    const logs::LogFrame second = FramesOf({"(1506783973.191000) can0 123#0102 R"}, names)[0];
    QVERIFY(Written(folder, {second, frame}).contains("   0.191000 2  123"));
}

void AscLogTest::roundTrips_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("UTC") << QByteArray("UTC") << LogOfEveryKind;
    QTest::newRow("Berlin, winter") << QByteArray("Europe/Berlin") << LogOfEveryKind;
    // 2026-03-29: the clocks go from 02:00 to 03:00 at 01:00 UTC.
    QTest::newRow("Berlin, across the start of summer time")
        << QByteArray("Europe/Berlin") << QStringList{"(1774745999.999999) can0 123#01 R", "(1774746000.000001) can1 123#02 R"};
    // 2026-10-25: 02:00 to 03:00 comes twice, 00:00 to 01:00 UTC and then
    // 01:00 to 02:00 UTC; a start in the second pass.
    QTest::newRow("Berlin, a start in the hour that the end of summer time repeats")
        << QByteArray("Europe/Berlin") << QStringList{"(1792891800.500000) can0 123#01 R", "(1792897200.000001) can1 123#02 R"};
}

void AscLogTest::roundTrips()
{
    QFETCH(QByteArray, zone);
    QFETCH(QStringList, log);
    const ZoneGuard guard(zone);
    std::vector<QByteArray> names;
    const QByteArray written = Written(folder, FramesOf(log, names));
    const ReadResult read = Read(folder, written, true);
    QCOMPARE(read.frames, log);
    std::vector<QByteArray> again;
    QCOMPARE(Written(folder, FramesOf(read.frames, again)), written);
}

void AscLogTest::asc2logReadsOurs_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
}

void AscLogTest::asc2logReadsOurs()
{
    QFETCH(QByteArray, zone);
    const ZoneGuard guard(zone);
    // asc2log gives a length code above 8 as 8, as candump does.
    QStringList log = LogOfEveryKind;
    log.replaceInStrings("_C", "");
    std::vector<QByteArray> names;
    WriteFile(folder, "ours.asc", Written(folder, FramesOf(log, names)));
    QProcessEnvironment environment = ZoneEnvironment(zone);
    environment.insert("LOCPATH", locales.path());
    QStringList candump = Lines(Run("asc2log", {"-I", folder.filePath("ours.asc")}, environment));
    // asc2log (can-utils 2020.11) leaves the summer-time field of the date
    // it parses as the stack had it, so mktime takes it for summer time or
    // not by chance: its date is ours or an hour earlier, the same for every
    // frame.
    QVERIFY(!candump.isEmpty());
    const qint64 shift = candump[0].mid(1, 10).toLongLong() - log[0].mid(1, 10).toLongLong();
    QVERIFY2(shift == 0 || shift == -3600, qPrintable(candump[0]));
    for (QString &line : candump)
        line.replace(1, 10, QString::number(line.mid(1, 10).toLongLong() - shift));
    QCOMPARE(candump, log);
}

void AscLogTest::readsWhatLog2ascWrites_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("skips");
    // The first frame at a whole second: log2asc writes the date of its
    // second and offsets from the frame.
    const QStringList frames = {"(1767225600.000000) can0 123#0102 R", "(1767225600.250000) can1 1ABCDEF0#R3 T",
                                "(1767225600.500100) can0 20000080#0000000000000000",
                                "(1767225601.000200) can1 7FF##31122334455667788990011AA T", "(1767225601.500300) can0 321# R"};
    QTest::newRow("as it is") << QString() << frames << QStringList();
    QTest::newRow("-n, Windows line ends") << "-n" << frames << QStringList();
    QTest::newRow("-4, four decimals") << "-4" << frames << QStringList();
    QStringList noLength = frames;
    noLength[1] = "(1767225600.250000) can1 1ABCDEF0#R T";
    QTest::newRow("-r, remote frames without a length") << "-r" << noLength << QStringList();
    // It writes an error frame on a CANFD line as a data frame of its class.
    QStringList fd = frames;
    fd[2] = "(1767225600.500100) can0 080#0000000000000000 R";
    QTest::newRow("-f, CANFD lines for classic frames too") << "-f" << fd << QStringList();
}

void AscLogTest::readsWhatLog2ascWrites()
{
    QFETCH(QString, option);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, skips);
    for (const QByteArray &zone : {QByteArray("UTC"), QByteArray("Europe/Berlin")}) {
        const ZoneGuard guard(zone);
        const QString log = WriteFile(folder, "by-hand.log",
                                      "(1767225600.000000) can0 123#0102 R\n(1767225600.250000) can1 1ABCDEF0#R3 T\n"
                                      "(1767225600.500100) can0 20000080#0000000000000000\n"
                                      "(1767225601.000200) can1 7FF##31122334455667788990011AA T\n(1767225601.500300) can0 321# R\n");
        QStringList arguments{"-I", log};
        if (!option.isEmpty())
            arguments << option;
        arguments << "can0" << "can1";
        const QString asc = Run("log2asc", arguments, ZoneEnvironment(zone));
        const ReadResult read = Read(folder, asc.toUtf8());
        QCOMPARE(read.frames, frames);
        QCOMPARE(read.skips, skips);
    }
}

void AscLogTest::pythonCanReadsOurs_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
}

void AscLogTest::pythonCanReadsOurs()
{
    QFETCH(QByteArray, zone);
    const ZoneGuard guard(zone);
    std::vector<QByteArray> names;
    const std::vector<logs::LogFrame> frames = FramesOf(LogOfEveryKind, names);
    const QString path = WriteFile(folder, "ours.asc", Written(folder, frames));
    const QStringList theirs = Lines(Run(CORVANE_PYTHON, {PYTHONCAN_ASC, "read", path}, ZoneEnvironment(zone)));
    QStringList expected;
    for (const logs::LogFrame &frame : frames)
        expected << PythonView(PythonFrame(frame));
    QStringList got;
    for (const QString &line : theirs)
        got << PythonView(QJsonDocument::fromJson(line.toUtf8()).object());
    QCOMPARE(got, expected);
}

void AscLogTest::readsWhatPythonCanWrites_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
}

void AscLogTest::readsWhatPythonCanWrites()
{
    QFETCH(QByteArray, zone);
    const ZoneGuard guard(zone);
    // python-can writes every error frame on channel 1; its trigger block
    // has the first frame's time to the millisecond, and so the first one
    // starts at a whole millisecond here.
    // python-can holds no length code above 8 of a classic frame.
    QStringList log = LogOfEveryKind;
    log.replaceInStrings("can1 20000080", "can0 20000080").replaceInStrings("_C", "");
    log[0] = "(1767225600.123000) can0 123#0102 R";
    std::vector<QByteArray> names;
    const std::vector<logs::LogFrame> frames = FramesOf(log, names);
    QByteArray input;
    for (const logs::LogFrame &frame : frames)
        input += QJsonDocument(PythonFrame(frame)).toJson(QJsonDocument::Compact) + '\n';
    const QString path = folder.filePath("theirs.asc");
    Run(CORVANE_PYTHON, {PYTHONCAN_ASC, "write", path}, ZoneEnvironment(zone), input);
    const ReadResult ours = ReadPath(path, true);
    QCOMPARE(ours.frames, log);
    // And python-can reads its file as corvane does.
    QStringList theirs;
    for (const QString &line : Lines(Run(CORVANE_PYTHON, {PYTHONCAN_ASC, "read", path}, ZoneEnvironment(zone))))
        theirs << PythonView(QJsonDocument::fromJson(line.toUtf8()).object());
    QStringList expected;
    std::vector<QByteArray> again;
    for (const logs::LogFrame &frame : FramesOf(ours.frames, again))
        expected << PythonView(PythonFrame(frame));
    QCOMPARE(theirs, expected);
}

// An offset holds ten digits of seconds, as readers take them: a frame
// further from the start is refused, not written for no reader to read.
void AscLogTest::framesTooFarApartAreRefused()
{
    QTemporaryDir folder;
    logs::FileSink sink(folder.filePath(QStringLiteral("far.asc")).toStdString());
    logs::AscWriter writer(sink);
    logs::LogFrame frame;
    frame.interface = "can0";
    frame.time = {1700000000, 0};
    writer.Write(frame);
    frame.time.seconds += 9999999999;
    writer.Write(frame);
    frame.time.seconds += 1;
    try {
        writer.Write(frame);
        QFAIL("a frame 10^10 s after the start was written");
    } catch (const logs::LogError &error) {
        QVERIFY2(error.Message.endsWith(QLatin1String("more than an ASC offset holds")), qPrintable(error.Message));
    }
}

QTEST_GUILESS_MAIN(AscLogTest)
#include "tst_asclog.moc"
