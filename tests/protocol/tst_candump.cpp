// SPDX-License-Identifier: GPL-3.0-or-later
#include "Candump.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <utility>
#include <vector>

namespace candump = protocol::candump;

namespace {

protocol::BusFrame FromHex(const char *hex)
{
    const QByteArray record = QByteArray::fromHex(hex);
    return protocol::FromRecord(reinterpret_cast<const std::uint8_t *>(record.constData()));
}

QByteArray RecordHex(const protocol::BusFrame &frame)
{
    const protocol::TCanFrame record = protocol::ToRecord(frame);
    return QByteArray(reinterpret_cast<const char *>(record.data()), int(record.size())).toHex().toUpper();
}

QString Text(const char *buffer, std::size_t length)
{
    return QString::fromLatin1(buffer, qsizetype(length));
}

// What a read throws; none when it takes the whole text.
template <class Read>
std::optional<candump::ParseError> RefusalOf(Read read)
{
    try {
        read();
    } catch (const candump::ParseError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestCandump : public QObject {
    Q_OBJECT
private slots:
    void writeFrame_data();
    void writeFrame();
    void writeScreen_data();
    void writeScreen();
    void writeTime_data();
    void writeTime();
    void parseFrame_data();
    void parseFrame();
    void refuseFrame_data();
    void refuseFrame();
    void everyFrameReadsBackAsWritten();
    void parseLine_data();
    void parseLine();
    void refuseLine_data();
    void refuseLine();
    void errorFramesAsCanUtilsWritesThem();
    void parseFdLine_data();
    void parseFdLine();
    void everyFdFrameReadsBackAsWritten();
    void pythonCanAndCanUtilsReadFdFramesWritten();
    void fdFramesOfPythonCanAreRead();
};

void TestCandump::writeFrame_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("raw"); // the raw length code asked for, as candump -8 does
    QTest::addColumn<QString>("text");
    QTest::newRow("std data") << QByteArray("02000001231122000000000000") << false << "123#1122";
    QTest::newRow("std empty") << QByteArray("000000000A0000000000000000") << false << "00A#";
    QTest::newRow("std highest") << QByteArray("00000007FF0000000000000000") << false << "7FF#";
    QTest::newRow("ext data") << QByteArray("8118DAF110FF00000000000000") << false << "18DAF110#FF";
    QTest::newRow("ext small") << QByteArray("80000000010000000000000000") << false << "00000001#";
    QTest::newRow("upper case") << QByteArray("03000000AB0A0BFC0000000000") << false << "0AB#0A0BFC";
    QTest::newRow("remote, no length") << QByteArray("40000001230000000000000000") << false << "123#R";
    QTest::newRow("remote, length 3") << QByteArray("C3000001230000000000000000") << false << "00000123#R3";
    QTest::newRow("raw: eight bytes") << QByteArray("08000001230102030405060708") << true << "123#0102030405060708";
    QTest::newRow("length code above 8") << QByteArray("0F000001230102030405060708") << true << "123#0102030405060708_F";
    QTest::newRow("ext length code 9") << QByteArray("891FFFFFFF0102030405060708") << true << "1FFFFFFF#0102030405060708_9";
    QTest::newRow("remote, length code above 8") << QByteArray("49000001230000000000000000") << true << "123#R8_9";
    QTest::newRow("length code above 8 as 8 bytes")
        << QByteArray("0F000001230102030405060708") << false << "123#0102030405060708";
    QTest::newRow("ext length code 9 as 8 bytes")
        << QByteArray("891FFFFFFF0102030405060708") << false << "1FFFFFFF#0102030405060708";
    QTest::newRow("remote, length code above 8 as R8") << QByteArray("49000001230000000000000000") << false << "123#R8";
}

void TestCandump::writeFrame()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, raw);
    QFETCH(QString, text);
    char buffer[candump::MaxFrameChars];
    const candump::LengthCode code = raw ? candump::LengthCode::Raw : candump::LengthCode::AsLength;
    QCOMPARE(Text(buffer, candump::WriteFrame(buffer, FromHex(record.constData()), code)), text);
}

void TestCandump::writeScreen_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("indent");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("std") << QByteArray("03000001230A0B0C0000000000") << false << false << "123   [3]  0A 0B 0C";
    QTest::newRow("std indented") << QByteArray("03000001230A0B0C0000000000") << true << false << "     123   [3]  0A 0B 0C";
    QTest::newRow("std empty") << QByteArray("00000001230000000000000000") << false << false << "123   [0] ";
    QTest::newRow("ext remote") << QByteArray("C01ABCDEF00000000000000000") << false << false << "1ABCDEF0   [0]  remote request";
    QTest::newRow("remote with length") << QByteArray("45000000010000000000000000") << false << false << "001   [5]  remote request";
    QTest::newRow("length code above 8 shows 8")
        << QByteArray("8C000000010102030405060708") << true << false << "00000001   [8]  01 02 03 04 05 06 07 08";
    QTest::newRow("raw length code in braces")
        << QByteArray("8C000000010102030405060708") << true << true << "00000001   {C}  01 02 03 04 05 06 07 08";
    QTest::newRow("raw: a length up to 8 as it is")
        << QByteArray("03000001230A0B0C0000000000") << false << true << "123   [3]  0A 0B 0C";
}

void TestCandump::writeScreen()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, indent);
    QFETCH(bool, raw);
    QFETCH(QString, text);
    char buffer[candump::MaxFrameChars];
    const candump::LengthCode code = raw ? candump::LengthCode::Raw : candump::LengthCode::AsLength;
    QCOMPARE(Text(buffer, candump::WriteScreen(buffer, FromHex(record.constData()), indent, code)), text);
}

void TestCandump::writeTime_data()
{
    QTest::addColumn<quint64>("seconds");
    QTest::addColumn<quint32>("micros");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::newRow("absolute") << quint64(1702720000) << quint32(123456) << 10 << "(1702720000.123456) ";
    QTest::newRow("padded") << quint64(12) << quint32(7) << 10 << "(0000000012.000007) ";
    QTest::newRow("delta") << quint64(0) << quint32(1000) << 3 << "(000.001000) ";
    QTest::newRow("wider than width") << quint64(12345) << quint32(999999) << 3 << "(12345.999999) ";
    QTest::newRow("largest") << quint64(18446744073709551615ull) << quint32(0) << 10
                             << "(18446744073709551615.000000) ";
}

void TestCandump::writeTime()
{
    QFETCH(quint64, seconds);
    QFETCH(quint32, micros);
    QFETCH(int, width);
    QFETCH(QString, text);
    char buffer[candump::MaxTimeChars];
    QCOMPARE(Text(buffer, candump::WriteTime(buffer, seconds, micros, width)), text);
}

void TestCandump::parseFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("std data") << "123#DEADBEEF" << QByteArray("0400000123DEADBEEF00000000");
    QTest::newRow("ext one byte") << "12345678#00" << QByteArray("81123456780000000000000000");
    QTest::newRow("no data") << "123#" << QByteArray("00000001230000000000000000");
    QTest::newRow("remote") << "123#R" << QByteArray("40000001230000000000000000");
    QTest::newRow("remote with length") << "123#R3" << QByteArray("43000001230000000000000000");
    QTest::newRow("remote lower case") << "1FFFFFFF#r8" << QByteArray("C81FFFFFFF0000000000000000");
    QTest::newRow("remote length code") << "123#R8_C" << QByteArray("4C000001230000000000000000");
    QTest::newRow("lower-case hex") << "7ff#abcdef" << QByteArray("03000007FFABCDEF0000000000");
    QTest::newRow("separators") << "5A1#11.2233.44556677.88" << QByteArray("08000005A11122334455667788");
    QTest::newRow("eight bytes") << "00000000#0102030405060708" << QByteArray("88000000000102030405060708");
    QTest::newRow("length code") << "123#0102030405060708_9" << QByteArray("09000001230102030405060708");
    QTest::newRow("length code lower case") << "123#0102030405060708_f" << QByteArray("0F000001230102030405060708");
    QTest::newRow("separators and length code")
        << "123#01.02.03.04.05.06.07.08_A" << QByteArray("0A000001230102030405060708");
}

void TestCandump::parseFrame()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, record);
    const QByteArray latin = text.toLatin1();
    QCOMPARE(RecordHex(candump::ParseFrame({latin.constData(), std::size_t(latin.size())})), record);
}

void TestCandump::refuseFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << "" << 0 << "3 hex digits";
    QTest::newRow("no #") << "123" << 3 << "then '#'";
    QTest::newRow("two digits") << "12#00" << 2 << "3 hex digits";
    QTest::newRow("four digits") << "1234#00" << 4 << "3 hex digits";
    QTest::newRow("nine digits") << "123456789#00" << 8 << "3 hex digits";
    QTest::newRow("not hex in identifier") << "1G3#00" << 1 << "3 hex digits";
    QTest::newRow("prefix") << "0x123#00" << 1 << "3 hex digits";
    QTest::newRow("std above 7FF") << "800#00" << 0 << "up to 7FF";
    QTest::newRow("ext above 1FFFFFFF") << "20000000#00" << 0 << "up to 1FFFFFFF";
    QTest::newRow("odd digit count") << "123#123" << 7 << "two hex digits";
    QTest::newRow("not hex in data") << "123#11G2" << 6 << "two hex digits";
    QTest::newRow("nine bytes") << "123#112233445566778899" << 20 << "at most 8 data bytes";
    QTest::newRow("leading dot") << "123#.11" << 4 << "'.'";
    QTest::newRow("two dots") << "123#11..22" << 7 << "'.'";
    QTest::newRow("trailing dot") << "123#11." << 6 << "'.'";
    QTest::newRow("blank in data") << "123#11 22" << 6 << "two hex digits";
    QTest::newRow("length code after fewer bytes") << "123#11_9" << 6 << "'_'";
    QTest::newRow("length code 8") << "123#0102030405060708_8" << 21 << "9 to F";
    QTest::newRow("length code missing") << "123#0102030405060708_" << 21 << "9 to F";
    QTest::newRow("after length code") << "123#0102030405060708_9A" << 22 << "nothing follows";
    QTest::newRow("remote length 9") << "123#R9" << 5 << "0 to 8";
    QTest::newRow("remote length letter") << "123#RX" << 5 << "0 to 8";
    QTest::newRow("after remote length") << "123#R31" << 6 << "nothing follows";
    QTest::newRow("remote code after R3") << "123#R3_9" << 6 << "nothing follows";
    QTest::newRow("remote code too low") << "123#R8_2" << 7 << "9 to F";
    QTest::newRow("fd frame") << "123##311" << 4 << "CAN FD frames cannot be sent through the gateway";
    QTest::newRow("ext fd frame") << "12345678##0" << 9 << "CAN FD frames cannot be sent through the gateway";
}

// Every refusal names the first character that cannot belong to a frame.
void TestCandump::refuseFrame()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, reason);
    const QByteArray latin = text.toLatin1();
    const std::optional<candump::ParseError> refusal = RefusalOf([&latin] { candump::ParseFrame({latin.constData(), std::size_t(latin.size())}); });
    QVERIFY(refusal);
    QCOMPARE(int(refusal->Position), position);
    QVERIFY2(refusal->Message.contains(reason), refusal->Reason);
}

// Every frame a record can carry: both identifier kinds, data and remote,
// each length code, through the log notation and back.
void TestCandump::everyFrameReadsBackAsWritten()
{
    for (const bool extended : {false, true}) {
        for (const bool remote : {false, true}) {
            for (std::uint8_t dlc = 0; dlc < 16; ++dlc) {
                protocol::BusFrame frame;
                frame.extended = extended;
                frame.remote = remote;
                frame.dlc = dlc;
                frame.id = extended ? 0x1FFFFFFF - dlc : 0x7FF - dlc;
                for (int i = 0; i < frame.DataBytes(); ++i)
                    frame.data[std::size_t(i)] = std::uint8_t(0xF0 + i * dlc);
                char text[candump::MaxFrameChars];
                const std::size_t length = candump::WriteFrame(text, frame, candump::LengthCode::Raw);
                QVERIFY2(candump::ParseFrame({text, length}) == frame, qPrintable(Text(text, length)));
            }
        }
    }
}

void TestCandump::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<quint64>("seconds");
    QTest::addColumn<quint32>("nanos");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("candump -L") << "(1702720000.123456) can0 123#0A0B0C" << quint64(1702720000)
                                << quint32(123456000) << "can0" << QByteArray("03000001230A0B0C0000000000");
    QTest::newRow("nanoseconds") << "(0000000001.000000007) vcan1 00000123#R" << quint64(1)
                                 << quint32(7) << "vcan1" << QByteArray("C0000001230000000000000000");
    QTest::newRow("short fraction") << "(5.5) can1 123#" << quint64(5) << quint32(500000000) << "can1"
                                    << QByteArray("00000001230000000000000000");
    QTest::newRow("direction after frame") << "(1.000001) can0 123#11 R" << quint64(1) << quint32(1000)
                                           << "can0" << QByteArray("01000001231100000000000000");
    QTest::newRow("carriage return") << "(1.000001) can0 123#11\r" << quint64(1) << quint32(1000)
                                     << "can0" << QByteArray("01000001231100000000000000");
    QTest::newRow("blanks") << "(1.000001)  can0\t123#11 " << quint64(1) << quint32(1000) << "can0"
                            << QByteArray("01000001231100000000000000");
}

void TestCandump::parseLine()
{
    QFETCH(QString, line);
    QFETCH(quint64, seconds);
    QFETCH(quint32, nanos);
    QFETCH(QString, interface);
    QFETCH(QByteArray, record);
    const QByteArray latin = line.toLatin1();
    const candump::LogLine read = candump::ParseLine({latin.constData(), std::size_t(latin.size())});
    QCOMPARE(quint64(read.seconds), seconds);
    QCOMPARE(quint32(read.nanos), nanos);
    QCOMPARE(QString::fromLatin1(read.interface.data(), qsizetype(read.interface.size())), interface);
    QCOMPARE(RecordHex(read.frame), record);
    QVERIFY(!read.fd);
}

void TestCandump::refuseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << "" << 0 << "starts with '('";
    QTest::newRow("no time") << "can0 123#11" << 0 << "starts with '('";
    QTest::newRow("no fraction") << "(17) can0 123#11" << 3 << "seconds, '.'";
    QTest::newRow("empty fraction") << "(17.) can0 123#11" << 4 << "seconds, '.'";
    QTest::newRow("no seconds") << "(.5) can0 123#11" << 1 << "seconds, '.'";
    QTest::newRow("ten fraction digits") << "(1.0000000001) can0 123#11" << 12 << "at most 9";
    QTest::newRow("twenty digits of seconds")
        << "(12345678901234567890.0) can0 123#" << 20 << "at most 19";
    QTest::newRow("unclosed") << "(1.5 can0 123#11" << 4 << "')'";
    QTest::newRow("no interface") << "(1.5)" << 5 << "interface";
    QTest::newRow("no frame") << "(1.5) can0" << 10 << "a frame follows";
    QTest::newRow("bad frame") << "(1.5) can0 123#1" << 16 << "two hex digits";
    QTest::newRow("two words after") << "(1.5) can0 123#11 R x" << 20 << "one word";
    QTest::newRow("fd without flags") << "(1.5) can0 123##" << 16 << "one hex digit of CAN FD flags";
    QTest::newRow("fd flags not hex") << "(1.5) can0 123##G11" << 16 << "one hex digit of CAN FD flags";
    QTest::newRow("fd remote") << "(1.5) can0 123##1R" << 17 << "two hex digits";
    QTest::newRow("fd odd digit count") << "(1.5) can0 123##1112" << 20 << "two hex digits";
    QTest::newRow("fd of 9 bytes") << "(1.5) can0 123##1" + QString(18, '0') << 17 << "0 to 8, 12, 16, 20, 24, 32, 48 or 64";
    QTest::newRow("fd of 63 bytes") << "(1.5) can0 123##1" + QString(126, '0') << 17 << "0 to 8, 12, 16, 20, 24, 32, 48 or 64";
    QTest::newRow("fd of 65 bytes") << "(1.5) can0 123##1" + QString(130, '0') << 145 << "at most 64 data bytes";
    QTest::newRow("fd, two words after") << "(1.5) can0 123##111 R x" << 22 << "one word";
}

// candump writes an error frame with SocketCAN's error flag in its
// identifier; it is a frame of the log, its class kept.
void TestCandump::errorFramesAsCanUtilsWritesThem()
{
    const candump::LogLine read = candump::ParseLine("(1.5) can0 20000080#0000000000000000");
    QVERIFY(read.error);
    QCOMPARE(read.frame.id, 0x80u);
    QCOMPARE(read.frame.DataBytes(), 8);
    char text[candump::MaxFrameChars];
    QCOMPARE(QByteArray(text, qsizetype(candump::WriteErrorFrame(text, read.frame))),
             QByteArray("20000080#0000000000000000"));
    QVERIFY(candump::ParseLine("(1.5) can0 3FFFFFFF#").error);
    QVERIFY(!candump::ParseLine("(1.5) can0 1FFFFFFF#").error);
    // Bit 30 (remote) or 31 (extended) in the digits is no frame candump writes.
    for (const char *line : {"(1.5) can0 40000000#", "(1.5) can0 A0000080#00"}) {
        try {
            candump::ParseLine(line);
            QFAIL(line);
        } catch (const candump::ParseError &error) {
            QVERIFY2(QByteArray(error.Reason).contains("up to 1FFFFFFF"), error.Reason);
        }
    }
}

void TestCandump::parseFdLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<uint>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("bit rate switch") << "(1.5) can0 123##1DEADBEEF" << 0x123u << false << 1 << QByteArray("DEADBEEF");
    QTest::newRow("no data, no flags") << "(1.5) can0 7FF##0" << 0x7FFu << false << 0 << QByteArray();
    QTest::newRow("extended, both flags, 12 bytes")
        << "(1.5) can1 1FFFFFFF##3001122334455667788990011" << 0x1FFFFFFFu << true << 3
        << QByteArray("001122334455667788990011");
    QTest::newRow("lower case, a flag digit above 3, dots")
        << "(1.5) can0 0ab##fde.ad.be.ef" << 0xABu << false << 15 << QByteArray("DEADBEEF");
    QTest::newRow("python-can's direction word") << "(1.5) can0 00000001##2AA R" << 1u << true << 2 << QByteArray("AA");
    QTest::newRow("64 bytes") << "(1.5) can0 123##1" + QString("0123456789ABCDEF").repeated(8) << 0x123u << false << 1
                              << QString("0123456789ABCDEF").repeated(8).toLatin1();
}

void TestCandump::parseFdLine()
{
    QFETCH(QString, line);
    QFETCH(uint, id);
    QFETCH(bool, extended);
    QFETCH(int, flags);
    QFETCH(QByteArray, data);
    const QByteArray latin = line.toLatin1();
    const candump::LogLine read = candump::ParseLine({latin.constData(), std::size_t(latin.size())});
    QVERIFY(read.fd);
    QCOMPARE(uint(read.frame.id), id);
    QCOMPARE(read.frame.extended, extended);
    QCOMPARE(int(read.fdData.flags), flags);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.Data()), read.DataBytes()).toHex().toUpper(), data);
}

namespace {

// CAN FD frames of every length, both identifier kinds and every flag.
std::vector<std::pair<protocol::BusFrame, candump::FdData>> EveryFdFrame()
{
    std::vector<std::pair<protocol::BusFrame, candump::FdData>> frames;
    for (const bool extended : {false, true})
        for (const int length : {0, 1, 7, 8, 12, 16, 20, 24, 32, 48, 64})
            for (std::uint8_t flags = 0; flags < 4; ++flags) {
                protocol::BusFrame frame;
                frame.extended = extended;
                frame.id = extended ? 0x1FFFFFFFu - std::uint32_t(length) : 0x7FFu - std::uint32_t(length);
                candump::FdData fd;
                fd.flags = flags;
                fd.length = std::uint8_t(length);
                for (int i = 0; i < length; ++i)
                    fd.data[std::size_t(i)] = std::uint8_t(i * 37 + flags);
                frames.emplace_back(frame, fd);
            }
    return frames;
}

QByteArray FdLogLine(int index, const protocol::BusFrame &frame, const candump::FdData &fd)
{
    char text[candump::MaxFdFrameChars];
    const std::size_t length = candump::WriteFdFrame(text, frame, fd);
    return QStringLiteral("(1702720000.%1) can%2 ").arg(index, 6, 10, QLatin1Char('0')).arg(index % 2).toLatin1() +
           QByteArray(text, qsizetype(length));
}

// "0 1 123 1 DEADBEEF": extended, identifier, flags and data as another
// tool reads a frame, or as it is written.
QString FdFields(const protocol::BusFrame &frame, const candump::FdData &fd)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(int(frame.extended))
        .arg(frame.id, 0, 16)
        .arg(int(fd.flags))
        .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(fd.data.data()), fd.length).toHex()));
}

const QString Python = QStringLiteral("/usr/bin/python3");

QString Run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return QStringLiteral("cannot start ") + program;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QByteArray errors = process.readAllStandardError();
    if (process.exitCode() != 0)
        qWarning("%s", errors.constData());
    return QString::fromLatin1(process.readAllStandardOutput());
}

} // namespace

void TestCandump::everyFdFrameReadsBackAsWritten()
{
    int index = 0;
    for (const auto &[frame, fd] : EveryFdFrame()) {
        const QByteArray line = FdLogLine(index++, frame, fd);
        const candump::LogLine read = candump::ParseLine({line.constData(), std::size_t(line.size())});
        QVERIFY2(read.fd && read.frame == frame, line.constData());
        QCOMPARE(FdFields(read.frame, read.fdData), FdFields(frame, fd));
    }
    char text[candump::MaxFdFrameChars];
    candump::FdData fd;
    fd.flags = candump::FdData::BitRateSwitch;
    fd.length = 4;
    fd.data = {0xDE, 0xAD, 0xBE, 0xEF};
    protocol::BusFrame frame;
    frame.id = 0x123;
    QCOMPARE(Text(text, candump::WriteFdFrame(text, frame, fd)), QStringLiteral("123##1DEADBEEF"));
}

// The CAN FD lines written are read by python-can's reader of candump logs
// and by can-utils' log2asc, frame for frame, flags and all.
void TestCandump::pythonCanAndCanUtilsReadFdFramesWritten()
{
    QByteArray log;
    QStringList expected;
    int index = 0;
    for (const auto &[frame, fd] : EveryFdFrame()) {
        log += FdLogLine(index++, frame, fd) + '\n';
        expected << FdFields(frame, fd);
    }
    QTemporaryDir folder;
    QFile file(folder.filePath("fd.log"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(log) == log.size());
    file.close();
    const QString python = Run(Python, {"-c",
                                        "import can, sys\n"
                                        "for m in can.CanutilsLogReader(sys.argv[1]):\n"
                                        "    assert m.is_fd and len(m.data) == m.dlc\n"
                                        "    print(int(m.is_extended_id), '%x' % m.arbitration_id,\n"
                                        "          int(m.bitrate_switch) | 2 * int(m.error_state_indicator), bytes(m.data).hex())\n",
                                        file.fileName()});
    QCOMPARE(python.split('\n', Qt::SkipEmptyParts), expected);
    // "   0.000000 CANFD   1 Rx   123   1 0 4  4 DE AD BE EF   130000 ...":
    // BRS, ESI, the length code and the length, the data.
    static const QRegularExpression Fd("^\\s*\\d+\\.\\d{6} CANFD\\s+\\d Rx\\s+([0-9A-F]+)(x?)\\s+(\\d) (\\d) [0-9a-f]\\s+(\\d+)((?: [0-9A-F]{2})*)\\s");
    QStringList asc;
    for (const QString &line : Run("/usr/bin/log2asc", {"-I", file.fileName(), "can0", "can1"}).split('\n')) {
        const QRegularExpressionMatch match = Fd.match(line);
        if (!match.hasMatch())
            continue;
        QCOMPARE(match.captured(5).toInt() * 3, match.captured(6).size());
        asc << QStringLiteral("%1 %2 %3 %4")
                   .arg(int(match.captured(2) == "x"))
                   .arg(match.captured(1).toLower().remove(QRegularExpression("^0+(?=.)")))
                   .arg(match.captured(3).toInt() | 2 * match.captured(4).toInt())
                   .arg(match.captured(6).remove(' ').toLower());
    }
    QCOMPARE(asc, expected);
}

// python-can's writer marks a CAN FD message "##" and its flags; each line
// reads back as the message it wrote.
void TestCandump::fdFramesOfPythonCanAreRead()
{
    QStringList expected;
    for (const auto &[frame, fd] : EveryFdFrame())
        expected << FdFields(frame, fd);
    QTemporaryDir folder;
    const QString path = folder.filePath("python.log");
    const QString output = Run(Python, {"-c",
                                        "import can, sys\n"
                                        "with can.CanutilsLogWriter(sys.argv[1]) as log:\n"
                                        "    for i, line in enumerate(sys.stdin):\n"
                                        "        extended, id, flags, data = (line.split() + [''])[:4]\n"
                                        "        log.on_message_received(can.Message(timestamp=1702720000 + i / 1000,\n"
                                        "            channel='can0', arbitration_id=int(id, 16), is_extended_id=extended == '1',\n"
                                        "            is_fd=True, bitrate_switch=bool(int(flags) & 1),\n"
                                        "            error_state_indicator=bool(int(flags) & 2), data=bytes.fromhex(data)))\n",
                                        path},
                               expected.join('\n').toLatin1() + '\n');
    QCOMPARE(output, QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList read;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const candump::LogLine parsed = candump::ParseLine({line.constData(), std::size_t(line.size())});
        QVERIFY2(parsed.fd, line.constData());
        read << FdFields(parsed.frame, parsed.fdData);
    }
    QCOMPARE(read, expected);
}

void TestCandump::refuseLine()
{
    QFETCH(QString, line);
    QFETCH(int, position);
    QFETCH(QString, reason);
    const QByteArray latin = line.toLatin1();
    const std::optional<candump::ParseError> refusal = RefusalOf([&latin] { candump::ParseLine({latin.constData(), std::size_t(latin.size())}); });
    QVERIFY(refusal);
    QCOMPARE(int(refusal->Position), position);
    QVERIFY2(refusal->Message.contains(reason), refusal->Reason);
}

QTEST_GUILESS_MAIN(TestCandump)
#include "tst_candump.moc"
