// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using clitest::CliProcess;
using clitest::FramesOf;
using clitest::Lines;
using gatewaytest::GatewayProcess;

namespace {

// Debian's python3, which has python3-can, whatever python3 comes first on
// the path.
const QString Python = QStringLiteral("/usr/bin/python3");

// Frames each generating node of a gateway sends, numbered from 0 in their
// data, and how many a second.
constexpr int Count = 400;
constexpr int Rate = 4000;

// Gateway processes, each on its own loopback address, all sending to one
// host port of 127.0.0.1, as the gateways of a bench all send to one PC.
class Bench {
public:
    Bench() : hostPort(testsupport::FreeUdpPort()) {}

    // A gateway at address, not started yet: its device port is known.
    void Add(const QString &address)
    {
        gateways.push_back(std::make_unique<GatewayProcess>(gatewaytest::RecordSendingTo(hostPort)));
        addresses << address;
    }
    // Starts gateway k; with generating, a node on each bus sends Count
    // numbered frames of identifier Id(k, channel).
    bool Start(int k, bool generating)
    {
        QStringList arguments{"--listen", addresses[k], "--no-pacing"};
        if (generating)
            arguments << "--generate" << QStringLiteral("0:%1:%2").arg(Rate).arg(Id(k, 0), 0, 16) << "--generate"
                      << QStringLiteral("1:%1:%2").arg(Rate).arg(Id(k, 1), 0, 16) << "--generate-count"
                      << QString::number(Count);
        return gateways[std::size_t(k)]->Start(arguments);
    }
    static int Id(int gateway, int channel) { return 0x100 * (gateway + 1) + channel; }

    // text with DEVk for gateway k's ADDRESS:DEVICE_PORT.
    QString Fill(QString text) const
    {
        for (int k = int(gateways.size()) - 1; k >= 0; --k)
            text.replace(QStringLiteral("DEV%1").arg(k),
                         QStringLiteral("%1:%2").arg(addresses[k]).arg(gateways[std::size_t(k)]->DevicePort()));
        for (int k = int(gateways.size()) - 1; k >= 0; --k)
            text.replace(QStringLiteral("PORT%1").arg(k), QString::number(gateways[std::size_t(k)]->DevicePort()));
        return text;
    }
    QStringList Fill(const QStringList &texts) const
    {
        QStringList filled;
        for (const QString &text : texts)
            filled << Fill(text);
        return filled;
    }

    const quint16 hostPort;
    QStringList addresses;
    std::vector<std::unique_ptr<GatewayProcess>> gateways;
};

// The frames a generating node sent: identifier id, numbers 0 to Count - 1.
QStringList Numbered(int id)
{
    QStringList frames;
    for (int i = 0; i < Count; ++i)
        frames << QStringLiteral("%1#%2").arg(id, 3, 16, QLatin1Char('0')).toUpper().arg(i, 16, 16, QLatin1Char('0')).toUpper();
    return frames;
}

} // namespace

// One dump on one host port takes the traffic of several gateway processes
// apart by sender, and play sends a log of several to any of them.
class TestCliGateways : public QObject {
    Q_OBJECT
private slots:
    void dumpTakesGatewaysApart_data();
    void dumpTakesGatewaysApart();
    void otherToolsReadTheLog();
    void playMapsToGateways();
};

void TestCliGateways::dumpTakesGatewaysApart_data()
{
    QTest::addColumn<QStringList>("addresses"); // of the gateways, each generating on both buses
    QTest::addColumn<QStringList>("arguments"); // DEVk: gateway k's ADDRESS:DEVICE_PORT, PORTk its device port
    QTest::addColumn<QStringList>("names");     // of each gateway's can0 and can1; empty: not taken
    QTest::newRow("three gateways, one channel of the third")
        << QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.4"} << QStringList{"DEV0/any", "DEV1/any", "DEV2/can1"}
        << QStringList{"g0.2c0", "g0.2c1", "g0.3c0", "g0.3c1", "", "g0.4c1"};
    QTest::newRow("names given to some")
        << QStringList{"127.0.0.2", "127.0.0.3"}
        << QStringList{"DEV0/any", "DEV1/can0", "DEV1/can1,201:7FF", "--name", "DEV1/can1=bench_3.b", "--name",
                       "DEV0/can0=G2-0"}
        << QStringList{"G2-0", "g0.2c1", "g0.3c0", "bench_3.b"};
    QTest::newRow("two gateways at one address")
        << QStringList{"127.0.0.5", "127.0.0.5"} << QStringList{"DEV0/any", "DEV1/any"}
        << QStringList{"g5pPORT0c0", "g5pPORT0c1", "g5pPORT1c0", "g5pPORT1c1"};
    QTest::newRow("one gateway keeps can0 and can1")
        << QStringList{"127.0.0.2"} << QStringList{"DEV0/any"} << QStringList{"can0", "can1"};
    QTest::newRow("one gateway, names given")
        << QStringList{"127.0.0.2"} << QStringList{"-a", "127.0.0.2", "-p", "PORT0", "--name", "can1=right", "any"}
        << QStringList{"can0", "right"};
}

// Every frame of every gateway's channel taken, in order, under its name,
// and the report counts each channel's; channels not asked for write none.
void TestCliGateways::dumpTakesGatewaysApart()
{
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, names);
    Bench bench;
    const int taken = int(std::count_if(names.begin(), names.end(), [](const QString &n) { return !n.isEmpty(); }));
    // The gateways' ports are known once they are made: the dump starts
    // between making and starting them, so that it misses no frame.
    for (const QString &address : addresses)
        bench.Add(address);
    CliProcess dump(QStringList{"dump", "-L", "-P", QString::number(bench.hostPort), "-n",
                                QString::number(taken * Count)}
                    + bench.Fill(arguments));
    QVERIFY(dump.WaitUntilBound(bench.hostPort));
    for (int k = 0; k < addresses.size(); ++k)
        QVERIFY(bench.Start(k, true));
    const clitest::CliResult result = dump.Finish();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(Lines(result.output).size(), taken * Count);
    for (int source = 0; source < names.size(); ++source) {
        const QString name = bench.Fill(names[source]);
        if (name.isEmpty())
            continue;
        QCOMPARE(FramesOf(result.output, name), Numbered(Bench::Id(source / 2, source % 2)));
        const QString report = QStringLiteral("corvane-cli dump: %1/can%2 as %3: %4 frames\n")
                                   .arg(bench.Fill(QStringLiteral("DEV%1").arg(source / 2)))
                                   .arg(source % 2)
                                   .arg(name)
                                   .arg(Count);
        QVERIFY2(result.errors.contains(report), qPrintable(result.errors));
    }
    QVERIFY2(result.errors.endsWith(QStringLiteral("corvane-cli dump: %1 frames, 0 datagrams dropped by the system\n")
                                        .arg(taken * Count)),
             qPrintable(result.errors));
}

// python-can's reader and can-utils' log2asc read a log of several
// gateways: each frame under its interface's name, and log2asc's channel
// numbers in the order of the names given to it.
void TestCliGateways::otherToolsReadTheLog()
{
    QVERIFY2(clitest::RunProgram(Python, {"-c", "import can"}).exitCode == 0, "python3-can is missing: scripts/deps.sh installs it");
    QVERIFY2(QFile::exists("/usr/bin/log2asc"), "can-utils is missing: scripts/deps.sh installs it");
    Bench bench;
    bench.Add("127.0.0.2");
    bench.Add("127.0.0.3");
    QTemporaryDir directory;
    const QString path = directory.filePath("bench.log");
    CliProcess dump(QStringList{"dump", "-f", path, "-P", QString::number(bench.hostPort), "-n",
                                QString::number(4 * Count), "--name", bench.Fill("DEV1/can1=gw3can1")}
                    + bench.Fill(QStringList{"DEV0/any", "DEV1/any"}));
    QVERIFY(dump.WaitUntilBound(bench.hostPort));
    for (int k = 0; k < 2; ++k)
        QVERIFY(bench.Start(k, true));
    QCOMPARE(dump.Finish().exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    const QStringList names{"g0.2c0", "g0.2c1", "g0.3c0", "gw3can1"};
    QStringList logged; // "NAME FRAME" of each line
    for (const QString &line : Lines(log))
        logged << line.section(' ', 1);
    QCOMPARE(logged.size(), 4 * Count);

    const clitest::CliResult read = clitest::RunProgram(Python, {"-c",
                                      "import can, sys\n"
                                      "for m in can.CanutilsLogReader(sys.argv[1]):\n"
                                      "    print('%s %03X#%s' % (m.channel, m.arbitration_id, bytes(m.data).hex().upper()))\n",
                                      path});
    QVERIFY2(read.exitCode == 0, read.errors.toLocal8Bit().constData());
    QCOMPARE(Lines(read.output), logged);

    const clitest::CliResult asc = clitest::RunProgram("/usr/bin/log2asc", QStringList{"-I", path} + names);
    QCOMPARE(asc.exitCode, 0);
    // "   0.001548 4  301             Rx   d 8 00 00 00 00 00 00 00 07"
    static const QRegularExpression Frame("^\\s*\\d+\\.\\d{6} (\\d)\\s+([0-9A-F]+)\\s+Rx\\s+d 8((?: [0-9A-F]{2}){8})\\s*$");
    QStringList converted;
    for (const QString &line : QString::fromLatin1(asc.output).split('\n')) {
        const QRegularExpressionMatch match = Frame.match(line);
        if (match.hasMatch())
            converted << names[match.captured(1).toInt() - 1] + ' '
                             + QStringLiteral("%1").arg(match.captured(2).toUInt(nullptr, 16), 3, 16, QLatin1Char('0')).toUpper()
                             + '#' + match.captured(3).remove(' ');
    }
    QCOMPARE(converted, logged);
}

// A log of several gateways' interfaces played to the channels --map names,
// in either order of its value; the gateways' loops bring each frame back
// from the other channel, to a dump of both.
void TestCliGateways::playMapsToGateways()
{
    Bench bench;
    bench.Add("127.0.0.2");
    bench.Add("127.0.0.3");
    QVERIFY(bench.Start(0, false));
    QVERIFY(bench.Start(1, false));
    QTemporaryDir directory;
    const QString path = directory.filePath("played.log");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QStringList fromFirst;
    QStringList fromSecond;
    QByteArray text;
    for (int i = 0; i < 20; ++i) {
        const QString frame = QStringLiteral("%1#%2").arg(0x200 + i, 3, 16, QLatin1Char('0')).arg(i, 2, 16, QLatin1Char('0')).toUpper();
        const QString interface = i % 3 == 0 ? "g0.9c0" : i % 3 == 1 ? "first_c0" : "g0.3c1";
        text += QStringLiteral("(1702720000.%1) %2 %3\n").arg(i * 1000, 6, 10, QLatin1Char('0')).arg(interface, frame).toLatin1();
        if (interface == "first_c0")
            fromFirst << frame;
        else if (interface == "g0.3c1")
            fromSecond << frame;
    }
    QVERIFY(file.write(text) == text.size());
    file.close();
    const int expected = int(fromFirst.size() + fromSecond.size());
    CliProcess dump(QStringList{"dump", "-L", "-P", QString::number(bench.hostPort), "-n", QString::number(expected)}
                    + bench.Fill(QStringList{"DEV0/any", "DEV1/any"}));
    QVERIFY(dump.WaitUntilBound(bench.hostPort));
    const clitest::CliResult played = clitest::RunCli(
        QStringList{"play", "-s", "0", "--map", bench.Fill("first_c0=DEV1/can0"), "--map", bench.Fill("DEV0/can1=g0.3c1"),
                    path});
    QCOMPARE(played.exitCode, 0);
    QVERIFY2(played.errors.contains("frames skipped in each pass, of interfaces not played (g0.9c0): 7"),
             qPrintable(played.errors));
    const clitest::CliResult result = dump.Finish();
    QCOMPARE(result.exitCode, 0);
    // Sent to the second gateway's CAN0, back from its CAN1; to the first
    // one's CAN1, back from its CAN0.
    QCOMPARE(FramesOf(result.output, "g0.3c1"), fromFirst);
    QCOMPARE(FramesOf(result.output, "g0.2c0"), fromSecond);
}

QTEST_GUILESS_MAIN(TestCliGateways)
#include "tst_cli_gateways.moc"
