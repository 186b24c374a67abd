// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using clitest::CliGateway;
using clitest::CliProcess;

namespace {

// Debian's python3, which has python3-can, whatever python3 comes first on
// the path.
const QString Python = QStringLiteral("/usr/bin/python3");

// Frames of every kind that both tools write the same: identifiers of both
// lengths, data of 0 to 8 bytes, remote frames with and without a length.
const QStringList Frames{"123#DEADBEEF", "12345678#R3", "1FFFFFFF#0102030405060708",
                         "000#", "7FF#R", "00000001#AA", "456#0011223344556677"};

// The log lines: time text, interface, frame.
QList<QStringList> LogLines(const QByteArray &text)
{
    QList<QStringList> lines;
    for (const QString &line : QString::fromLatin1(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.split(QLatin1Char(' '));
    return lines;
}

// A frame in the log notation as another tool describes it.
QString FrameText(bool extended, quint32 id, bool remote, int dlc, const QByteArray &data)
{
    QString text = QString::number(id, 16).toUpper().rightJustified(extended ? 8 : 3, QLatin1Char('0')) + '#';
    if (remote)
        return text + 'R' + (dlc > 0 ? QString::number(dlc) : QString());
    return text + QString::fromLatin1(data.toUpper());
}

} // namespace

// The logs of dump -L read by the tools CAN engineers already use, and a
// log of python-can replayed.
class TestCliInterop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pythonCanReadsTheLog();
    void log2ascReadsTheLog();
    void pythonCanLogIsPlayed();
    void pythonCanFdLogIsDecoded();

private:
    // Sends frames on can0, then can1, and returns the log a dump wrote.
    QByteArray DumpedLog(const QStringList &frames = Frames);

    std::unique_ptr<CliGateway> gateway;
    std::unique_ptr<QTemporaryDir> directory;
};

void TestCliInterop::initTestCase()
{
    QVERIFY2(clitest::RunProgram(Python, {"-c", "import can"}).exitCode == 0,
             "python3-can is missing: scripts/deps.sh installs it");
    QVERIFY2(QFile::exists("/usr/bin/log2asc"), "can-utils is missing: scripts/deps.sh installs it");
}

void TestCliInterop::init()
{
    gateway = std::make_unique<CliGateway>();
    QVERIFY(gateway->Start({"--no-pacing"}));
    directory = std::make_unique<QTemporaryDir>();
}

void TestCliInterop::cleanup()
{
    gateway.reset();
    directory.reset();
}

QByteArray TestCliInterop::DumpedLog(const QStringList &frames)
{
    const QString path = directory->filePath("dump.log");
    CliProcess dump(QStringList{"dump", "-f", path, "-n", QString::number(2 * frames.size())} + gateway->Options());
    if (!dump.WaitUntilBound(gateway->HostPort()))
        return {};
    for (const char *channel : {"can0", "can1"})
        if (clitest::RunCli(QStringList{"send"} + gateway->Options() + QStringList{channel} + frames).exitCode != 0)
            return {};
    if (dump.Finish().exitCode != 0)
        return {};
    QFile log(path);
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// python-can's reader of candump logs finds each frame as the log has it,
// with its time stamp and interface; a frame of length code C among them
// (which that reader would refuse as 123#..._C) reads as 8 bytes.
void TestCliInterop::pythonCanReadsTheLog()
{
    const QStringList frames = Frames + QStringList{"123#0102030405060708_C"};
    const QByteArray log = DumpedLog(frames);
    QCOMPARE(LogLines(log).size(), 2 * frames.size());
    const QString path = directory->filePath("dump.log");
    const clitest::CliResult read = clitest::RunProgram(Python, {"-c",
                                      "import can, sys\n"
                                      "for m in can.CanutilsLogReader(sys.argv[1]):\n"
                                      "    print('%.6f %s %d %x %d %d %s' % (m.timestamp, m.channel, m.is_extended_id,\n"
                                      "          m.arbitration_id, m.is_remote_frame, m.dlc, bytes(m.data).hex()))\n",
                                      path});
    QVERIFY2(read.exitCode == 0, read.errors.toLocal8Bit().constData());
    const QList<QStringList> lines = LogLines(log);
    const QStringList messages = QString::fromLatin1(read.output).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(messages.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = messages[i].split(' ');
        QCOMPARE(fields.size(), 7);
        QCOMPARE('(' + fields[0] + ')', lines[i][0]);
        QCOMPARE(fields[1], lines[i][1]);
        QCOMPARE(FrameText(fields[2] == "1", fields[3].toUInt(nullptr, 16), fields[4] == "1", fields[5].toInt(),
                           fields[6].toLatin1()),
                 lines[i][2]);
    }
}

// can-utils' log2asc turns the log into Vector's ASC lines, frame for frame,
// times taken from the first frame.
void TestCliInterop::log2ascReadsTheLog()
{
    const QByteArray log = DumpedLog();
    const QList<QStringList> lines = LogLines(log);
    QCOMPARE(lines.size(), 2 * Frames.size());
    const clitest::CliResult asc = clitest::RunProgram("/usr/bin/log2asc", {"-I", directory->filePath("dump.log"), "can0", "can1"});
    QCOMPARE(asc.exitCode, 0);
    // "   0.001548 2  1FFFFFFFx       Rx   d 8 01 02 03 04 05 06 07 08"
    static const QRegularExpression Frame(
        "^\\s*(\\d+\\.\\d{6}) (\\d)\\s+([0-9A-F]+)(x?)\\s+Rx\\s+([dr]) (\\d)((?: [0-9A-F]{2})*)\\s*$");
    QStringList frames;
    QStringList times;
    for (const QString &line : QString::fromLatin1(asc.output).split('\n')) {
        const QRegularExpressionMatch match = Frame.match(line);
        if (!match.hasMatch())
            continue;
        frames << QStringLiteral("can%1 ").arg(match.captured(2).toInt() - 1)
                      + FrameText(match.captured(4) == "x", match.captured(3).toUInt(nullptr, 16),
                                  match.captured(5) == "r", match.captured(6).toInt(),
                                  match.captured(7).remove(' ').toLatin1());
        times << match.captured(1);
    }
    QStringList expected;
    QStringList expectedTimes;
    const double first = lines[0][0].mid(1).chopped(1).toDouble();
    for (const QStringList &line : lines) {
        expected << line[1] + ' ' + line[2];
        expectedTimes << QString::number(line[0].mid(1).chopped(1).toDouble() - first, 'f', 6);
    }
    QCOMPARE(frames, expected);
    QCOMPARE(times, expectedTimes);
}

// A log that python-can's writer made plays through the gateway's loop and
// comes back to a dump as it was written, each frame on the other channel.
void TestCliInterop::pythonCanLogIsPlayed()
{
    QJsonArray messages;
    for (int i = 0; i < Frames.size(); ++i) {
        const QStringList parts = Frames[i].split('#');
        const bool remote = parts[1].startsWith('R');
        messages.append(QJsonObject{{"channel", QStringLiteral("can%1").arg(i % 2)},
                                    {"id", int(parts[0].toUInt(nullptr, 16))},
                                    {"extended", parts[0].size() == 8},
                                    {"remote", remote},
                                    {"data", remote ? QString() : parts[1]},
                                    {"time", 1702720000.0 + i * 0.002}});
    }
    const QString path = directory->filePath("python.log");
    const clitest::CliResult written = clitest::RunProgram(Python, {"-c",
                                         "import can, json, sys\n"
                                         "with can.CanutilsLogWriter(sys.argv[1]) as log:\n"
                                         "    for m in json.loads(sys.argv[2]):\n"
                                         "        log.on_message_received(can.Message(timestamp=m['time'],\n"
                                         "            channel=m['channel'], arbitration_id=m['id'],\n"
                                         "            is_extended_id=m['extended'], is_remote_frame=m['remote'],\n"
                                         "            data=bytes.fromhex(m['data'])))\n",
                                         path, QString::fromUtf8(QJsonDocument(messages).toJson(QJsonDocument::Compact))});
    QVERIFY2(written.exitCode == 0, written.errors.toLocal8Bit().constData());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> lines = LogLines(file.readAll());
    QCOMPARE(lines.size(), Frames.size());

    CliProcess dump(QStringList{"dump", "-L", "-n", QString::number(Frames.size())} + gateway->Options());
    QVERIFY(dump.WaitUntilBound(gateway->HostPort()));
    const clitest::CliResult played = clitest::RunCli(QStringList{"play"} + gateway->Options() + QStringList{path});
    QCOMPARE(played.exitCode, 0);
    const clitest::CliResult result = dump.Finish();
    QCOMPARE(result.exitCode, 0);
    QStringList dumped[2];
    for (const QStringList &line : LogLines(result.output))
        dumped[line[1] == "can1"] << line[2];
    QStringList expected[2];
    for (const QStringList &line : lines)
        expected[line[1] == "can0"] << line[2];
    QCOMPARE(dumped[0], expected[0]);
    QCOMPARE(dumped[1], expected[1]);
}

// The CAN FD messages of a log that python-can's writer made are decoded:
// Far, bytes 10..11 of Long's 64, and Tail, its last byte.
void TestCliInterop::pythonCanFdLogIsDecoded()
{
    const QString dbc = directory->filePath("fd.dbc");
    QFile file(dbc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("VERSION \"\"\nBU_: ECU\nBO_ 1024 Long: 64 ECU\n"
               " SG_ Far : 80|16@1+ (1,0) [0|0] \"\" ECU\n SG_ Tail : 504|8@1- (1,0) [0|0] \"\" ECU\n");
    file.close();
    const QString path = directory->filePath("python.log");
    const clitest::CliResult written = clitest::RunProgram(Python, {"-c",
                                         "import can, sys\n"
                                         "with can.CanutilsLogWriter(sys.argv[1]) as log:\n"
                                         "    for i, (far, tail) in enumerate([(4660, 0xFE), (65535, 0x7F)]):\n"
                                         "        data = bytearray(64)\n"
                                         "        data[10:12] = far.to_bytes(2, 'little')\n"
                                         "        data[63] = tail\n"
                                         "        log.on_message_received(can.Message(timestamp=1702720000 + i,\n"
                                         "            channel='can0', arbitration_id=0x400, is_extended_id=False,\n"
                                         "            is_fd=True, bitrate_switch=i == 0, data=bytes(data)))\n",
                                         path});
    QVERIFY2(written.exitCode == 0, written.errors.toLocal8Bit().constData());
    const clitest::CliResult decoded = clitest::RunCli({"decode", "--dbc", dbc, path});
    QCOMPARE(decoded.exitCode, 0);
    QStringList values;
    for (const QString &line : QString::fromLatin1(decoded.output).split('\n', Qt::SkipEmptyParts))
        values << line.section(QStringLiteral("  "), 1);
    QCOMPARE(values, (QStringList{"Long: Far=4660 Tail=-2", "Long: Far=65535 Tail=127"}));
}

QTEST_GUILESS_MAIN(TestCliInterop)
#include "tst_cli_interop.moc"
