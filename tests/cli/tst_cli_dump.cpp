// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "UdpPeer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using clitest::Args;
using clitest::CliGateway;
using clitest::CliProcess;
using clitest::FramesOf;
using clitest::Lines;

// corvane-cli dump against a gateway process: frames put on the gateway's
// loop come back to the dump from the other channel.
class TestCliDump : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void formats_data();
    void formats();
    void filters_data();
    void filters();
    void channelNames_data();
    void channelNames();
    void quietTimeEnds();
    void signalsEndCleanly_data();
    void signalsEndCleanly();
    void userSignalReportsAndGoesOn();
    void systemDropsAreCounted();
    void otherSendersAreCounted_data();
    void otherSendersAreCounted();
    void automaticLogName();
    void failures_data();
    void failures();

private:
    // Starts a dump with these options beside the common ones and waits
    // until it holds the host port.
    std::unique_ptr<CliProcess> StartDump(const QStringList &options, const QString &directory = {});
    // Puts a frame on the bus of channel: it reaches the host from the other.
    void Put(int channel, const QByteArray &recordHex);

    std::unique_ptr<CliGateway> gateway;
};

void TestCliDump::init()
{
    gateway = std::make_unique<CliGateway>();
    QVERIFY(gateway->Start({QStringLiteral("--no-pacing")}));
}

void TestCliDump::cleanup() { gateway.reset(); }

std::unique_ptr<CliProcess> TestCliDump::StartDump(const QStringList &options, const QString &directory)
{
    auto dump = std::make_unique<CliProcess>(QStringList{QStringLiteral("dump")} + gateway->Options() + options,
                                             directory);
    if (!dump->WaitUntilBound(gateway->HostPort()))
        return nullptr;
    return dump;
}

void TestCliDump::Put(int channel, const QByteArray &recordHex)
{
    QVERIFY(testsupport::SendDatagram(QByteArray::fromHex(recordHex), gateway->ChannelPort(channel)));
}

void TestCliDump::formats_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QStringList>("lines");
    const QList<QByteArray> three{"0400000123DEADBEEF00000000", "C01ABCDEF00000000000000000",
                                  "03000001230A0B0C0000000000"};
    QTest::newRow("screen") << Args("-n 3") << three
                            << QStringList{"^  can1  123   \\[4\\]  DE AD BE EF$",
                                           "^  can1  1ABCDEF0   \\[0\\]  remote request$",
                                           "^  can1       123   \\[3\\]  0A 0B 0C$"};
    QTest::newRow("log") << Args("-L -n 3") << three
                         << QStringList{"^\\(\\d{10}\\.\\d{6}\\) can1 123#DEADBEEF$",
                                        "^\\(\\d{10}\\.\\d{6}\\) can1 1ABCDEF0#R$",
                                        "^\\(\\d{10}\\.\\d{6}\\) can1 123#0A0B0C$"};
    QTest::newRow("log, remote with length, no data")
        << Args("-L -n 2") << QList<QByteArray>{"43000001230000000000000000", "80000000010000000000000000"}
        << QStringList{" can1 123#R3$", " can1 00000001#$"};
    QTest::newRow("log, length codes above 8 as SocketCAN shows them")
        << Args("-L -n 2") << QList<QByteArray>{"09000001230102030405060708", "CF000001230000000000000000"}
        << QStringList{" can1 123#0102030405060708$", " can1 00000123#R8$"};
    QTest::newRow("log, raw length codes above 8")
        << Args("-L -8 -n 2") << QList<QByteArray>{"09000001230102030405060708", "CF000001230000000000000000"}
        << QStringList{" can1 123#0102030405060708_9$", " can1 00000123#R8_F$"};
    QTest::newRow("screen, length code above 8")
        << Args("-n 1") << QList<QByteArray>{"0C000001230102030405060708"}
        << QStringList{"^  can1  123   \\[8\\]  01 02 03 04 05 06 07 08$"};
    QTest::newRow("screen, raw length code above 8")
        << Args("-8 -n 1") << QList<QByteArray>{"0C000001230102030405060708"}
        << QStringList{"^  can1  123   \\{C\\}  01 02 03 04 05 06 07 08$"};
    QTest::newRow("screen, absolute time")
        << Args("-t a -n 1") << QList<QByteArray>{"00000001230000000000000000"}
        << QStringList{"^ \\(\\d{10}\\.\\d{6}\\)  can1  123   \\[0\\] $"};
    QTest::newRow("screen, delta time")
        << Args("-t d -n 2") << QList<QByteArray>{"00000001230000000000000000", "00000001240000000000000000"}
        << QStringList{"^ \\(000\\.000000\\)  can1  123 ", "^ \\(\\d{3}\\.\\d{6}\\)  can1  124 "};
    QTest::newRow("log from zero")
        << Args("-L -t z -n 1") << QList<QByteArray>{"00000001230000000000000000"}
        << QStringList{"^\\(000\\.000000\\) can1 123#$"};
    QTest::newRow("log stays absolute with delta")
        << Args("-L -t d -n 1") << QList<QByteArray>{"00000001230000000000000000"}
        << QStringList{"^\\(\\d{10}\\.\\d{6}\\) can1 123#$"};
    QTest::newRow("-n ends after its count")
        << Args("-L -n 2") << QList<QByteArray>{"00000001230000000000000000", "00000001240000000000000000",
                                                "00000001250000000000000000"}
        << QStringList{" can1 123#$", " can1 124#$"};
}

// Each line as candump writes it; the dump ends by itself after -n frames.
void TestCliDump::formats()
{
    QFETCH(QStringList, options);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QStringList, lines);
    const std::unique_ptr<CliProcess> dump = StartDump(options);
    QVERIFY(dump);
    for (const QByteArray &record : records)
        Put(0, record);
    const clitest::CliResult result = dump->Finish();
    QCOMPARE(result.exitCode, 0);
    const QStringList written = Lines(result.output);
    QCOMPARE(written.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression(lines[i]).match(written[i]).hasMatch(), qPrintable(written[i]));
    QVERIFY2(result.errors.contains(QStringLiteral("%1 frames, 0 datagrams dropped").arg(lines.size())),
             qPrintable(result.errors));
}

void TestCliDump::filters_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QStringList>("can0");
    QTest::addColumn<QStringList>("can1");
    const QStringList all{"123#11", "124#11", "00000123#11", "12345678#11", "123#R"};
    QTest::newRow("any") << Args("any") << all << all;
    QTest::newRow("can1") << Args("can1") << QStringList{} << all;
    QTest::newRow("can0") << Args("can0") << all << QStringList{};
    QTest::newRow("identifier bits only: both kinds pass")
        << Args("can1,123:7FF") << QStringList{} << QStringList{"123#11", "00000123#11", "123#R"};
    QTest::newRow("mask with the kind and remote flags")
        << Args("can1,123:C00007FF") << QStringList{} << QStringList{"123#11"};
    QTest::newRow("extended identifier")
        << Args("can0,12345678:1FFFFFFF") << QStringList{"12345678#11"} << QStringList{};
    QTest::newRow("extended identifier with the kind flag")
        << Args("can0,00000123:9FFFFFFF") << QStringList{"00000123#11"} << QStringList{};
    QTest::newRow("inverted")
        << Args("can1,123~7FF") << QStringList{} << QStringList{"124#11", "12345678#11"};
    QTest::newRow("two filters, either")
        << Args("can0,123:7FF,124:7FF") << QStringList{"123#11", "124#11", "00000123#11", "123#R"} << QStringList{};
    QTest::newRow("joined filters, both")
        << Args("can0,120:7F0,0:80000000,j") << QStringList{"123#11", "124#11", "123#R"} << QStringList{};
    QTest::newRow("an interface each")
        << Args("can0,124:7FF can1,12345678:1FFFFFFF") << QStringList{"124#11"} << QStringList{"12345678#11"};
    QTest::newRow("any with a filter")
        << Args("any,678:7FF") << QStringList{"12345678#11"} << QStringList{"12345678#11"};
}

// Filters as candump's (and the kernel's) are. A marker of identifier 7FF,
// passed on both channels by a filter of its own, closes each run.
void TestCliDump::filters()
{
    QFETCH(QStringList, interfaces);
    QFETCH(QStringList, can0);
    QFETCH(QStringList, can1);
    const std::unique_ptr<CliProcess> dump =
        StartDump(QStringList{"-L"} + interfaces + Args("can0,7FF:C00007FF can1,7FF:C00007FF"));
    QVERIFY(dump);
    const QList<QByteArray> records{"01000001231100000000000000", "01000001241100000000000000",
                                    "81000001231100000000000000", "81123456781100000000000000",
                                    "40000001230000000000000000"};
    for (int channel = 0; channel < 2; ++channel)
        for (const QByteArray &record : records)
            Put(channel, record);
    Put(0, "01000007FFFF00000000000000");
    Put(1, "01000007FFFF00000000000000");
    QVERIFY(QTest::qWaitFor([&] { return dump->Output().count("7FF#FF") == 2; }));
    const clitest::CliResult result = dump->Finish(SIGTERM);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(FramesOf(result.output, "can0"), can0 + QStringList{"7FF#FF"});
    QCOMPARE(FramesOf(result.output, "can1"), can1 + QStringList{"7FF#FF"});
}

// -T ends a dump that has nothing to show.
void TestCliDump::channelNames_data()
{
    QTest::addColumn<QString>("interfaces"); // DEVICE: the gateway's device port
    QTest::addColumn<int>("putOn");
    QTest::addColumn<QString>("line");
    QTest::newRow("both channels") << "127.0.0.1:DEVICE/any" << 0 << "can1 124#11";
    QTest::newRow("one channel, filter after the name")
        << "127.0.0.1:DEVICE/can0,123:7FF" << 1 << "can0 123#11";
    QTest::newRow("name, port of -p") << "-p DEVICE 127.0.0.1/can1" << 0 << "can1 124#11";
    QTest::newRow("two names of one gateway")
        << "127.0.0.1:DEVICE/can0,7FF:7FF 127.0.0.1:DEVICE/can1,123:7FF" << 0 << "can1 123#11";
}

// A gateway channel's name in place of -a and -p, with its filters from the
// first comma on.
void TestCliDump::channelNames()
{
    QFETCH(QString, interfaces);
    QFETCH(int, putOn);
    QFETCH(QString, line);
    const QStringList named = interfaces.replace(QStringLiteral("DEVICE"), QString::number(gateway->ChannelPort(0)))
                                  .split(QLatin1Char(' '));
    CliProcess dump(QStringList{QStringLiteral("dump"), QStringLiteral("-P"), QString::number(gateway->HostPort()),
                                QStringLiteral("-L"), QStringLiteral("-n"), QStringLiteral("1")}
                    + named);
    QVERIFY(dump.WaitUntilBound(gateway->HostPort()));
    Put(putOn, "01000001241100000000000000");
    Put(putOn, "01000001231100000000000000");
    const clitest::CliResult result = dump.Finish();
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    const QStringList written = Lines(result.output);
    QCOMPARE(written.size(), 1);
    QVERIFY2(written[0].endsWith(QLatin1Char(' ') + line), qPrintable(written[0]));
}

void TestCliDump::quietTimeEnds()
{
    const std::unique_ptr<CliProcess> dump = StartDump(Args("-T 100"));
    QVERIFY(dump);
    const clitest::CliResult result = dump->Finish();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, QByteArray());
    QVERIFY2(result.errors.contains("0 frames, 0 datagrams dropped"), qPrintable(result.errors));
}

void TestCliDump::signalsEndCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP, the terminal closed") << SIGHUP;
}

// A signal ends the dump with status 0 and a whole log: every frame of a
// burst, each line complete. The burst comes from a peer in the gateway's
// place, faster than the gateway's loop would carry it.
void TestCliDump::signalsEndCleanly()
{
    QFETCH(int, signal);
    testsupport::UdpPeer fake(2);
    QTemporaryDir directory;
    const QString path = directory.filePath("burst.log");
    CliProcess dump({"dump", "-a", "127.0.0.1", "-p", QString::number(fake.Port()), "-P",
                     QString::number(gateway->HostPort()), "-f", path});
    QVERIFY(dump.WaitUntilBound(gateway->HostPort()));
    QVERIFY(dump.WaitForErrors("logging to " + path));
    const QByteArray hundred = QByteArray::fromHex("88123456780102030405060708").repeated(100);
    for (int i = 0; i < 20; ++i)
        QVERIFY(fake.Send(hundred, gateway->HostPort(), 1));
    QVERIFY(fake.Send(QByteArray::fromHex("01000007FFFF00000000000000"), gateway->HostPort(), 1));
    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QByteArray text;
    QVERIFY(QTest::qWaitFor([&] { return (text += log.readAll()).contains("7FF#FF"); }));
    const clitest::CliResult result = dump.Finish(signal);
    QCOMPARE(result.exitCode, 0);
    text += log.readAll();
    QCOMPARE(FramesOf(text, "can1"), QStringList(2000, "12345678#0102030405060708") + QStringList{"7FF#FF"});
    QVERIFY(text.endsWith('\n'));
    QVERIFY2(result.errors.contains("2001 frames, 0 datagrams dropped"), qPrintable(result.errors));
}

// SIGUSR1 reports what the dump took so far, and it goes on.
void TestCliDump::userSignalReportsAndGoesOn()
{
    const std::unique_ptr<CliProcess> dump = StartDump(Args("-L"));
    QVERIFY(dump);
    Put(0, "01000001231100000000000000");
    QVERIFY(dump->WaitForOutput("can1 123#11\n"));
    QVERIFY(dump->Signal(SIGUSR1));
    QVERIFY(dump->WaitForErrors("1 frames, 0 datagrams dropped"));
    Put(1, "01000001241100000000000000");
    QVERIFY(dump->WaitForOutput("can0 124#11\n"));
    const clitest::CliResult result = dump->Finish(SIGTERM);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.errors.contains("2 frames, 0 datagrams dropped"), qPrintable(result.errors));
}

// Datagrams that find the socket's buffer full while the dump is stopped
// are dropped by the system, and the dump says how many: once a marker shows
// that it has taken all that came before, every datagram sent is one of its
// frames or one of its drops. A peer in the gateway's place sends them.
void TestCliDump::systemDropsAreCounted()
{
    testsupport::UdpPeer peer(2);
    const quint16 hostPort = testsupport::FreeUdpPort();
    CliProcess dump({QStringLiteral("dump"), QStringLiteral("-L"), QStringLiteral("-a"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("-p"), QString::number(peer.Port()), QStringLiteral("-P"),
                     QString::number(hostPort)});
    QVERIFY(dump.WaitUntilBound(hostPort));
    QVERIFY(dump.Signal(SIGSTOP));
    const QByteArray record = QByteArray::fromHex("01000001231100000000000000");
    qint64 sent = 0;
    // Far more than the largest receive buffer holds.
    for (int i = 0; i < 40000; ++i)
        sent += peer.Send(record, hostPort) ? 1 : 0;
    QVERIFY(dump.Signal(SIGCONT));
    // A marker that still finds the buffer full is dropped too.
    const QByteArray marker = QByteArray::fromHex("01000007EE1100000000000000");
    bool drained = false;
    for (int tries = 0; tries < 20 && !drained; ++tries) {
        sent += peer.Send(marker, hostPort) ? 1 : 0;
        drained = QTest::qWaitFor([&dump] { return dump.Output().contains("can0 7EE#11\n"); }, 1000);
    }
    QVERIFY(drained);
    const clitest::CliResult result = dump.Finish(SIGTERM);
    QCOMPARE(result.exitCode, 0);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("(\\d+) frames, (\\d+) datagrams dropped by the system")).match(result.errors);
    QVERIFY2(match.hasMatch(), qPrintable(result.errors));
    const qint64 frames = match.captured(1).toLongLong();
    const qint64 drops = match.captured(2).toLongLong();
    QVERIFY2(drops > 0, qPrintable(result.errors));
    QCOMPARE(frames, qint64(Lines(result.output).size()));
    QCOMPARE(frames + drops, sent);
}

// -l logs to corvane-YYYY-MM-DD_HHMMSS.log in the working folder.
void TestCliDump::automaticLogName()
{
    QTemporaryDir directory;
    const std::unique_ptr<CliProcess> dump = StartDump(Args("-l -n 1"), directory.path());
    QVERIFY(dump);
    Put(0, "01000001231100000000000000");
    const clitest::CliResult result = dump->Finish();
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, QByteArray());
    const QStringList files = QDir(directory.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression("^corvane-\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.log$").match(files[0]).hasMatch(),
             qPrintable(files[0]));
    QVERIFY(result.errors.contains("logging to " + files[0]));
    QFile log(directory.filePath(files[0]));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(FramesOf(log.readAll(), "can1"), QStringList{"123#11"});
}

void TestCliDump::otherSendersAreCounted_data()
{
    QTest::addColumn<QString>("from"); // the strangers' address; empty for none
    QTest::newRow("none") << QString();
    QTest::newRow("the gateway's address, another port") << "127.0.0.1";
    QTest::newRow("another address") << "127.0.0.2";
}

// Datagrams that do not come from the gateway's CAN0 or CAN1 port are
// dropped, and the summary says how many and from where the first came: a
// wrong -a or -p otherwise shows as 0 frames only. The gateway here is a peer
// at two ports; a third socket is the stranger.
void TestCliDump::otherSendersAreCounted()
{
    QFETCH(QString, from);
    testsupport::UdpPeer fake(2);
    testsupport::UdpPeer stranger(QHostAddress(from.isEmpty() ? QStringLiteral("127.0.0.1") : from), 0);
    QVERIFY(stranger.IsBound());
    CliProcess dump({"dump", "-L", "-a", "127.0.0.1", "-p", QString::number(fake.Port()), "-P",
                     QString::number(gateway->HostPort())});
    QVERIFY(dump.WaitUntilBound(gateway->HostPort()));
    if (!from.isEmpty())
        for (int i = 0; i < 3; ++i)
            QVERIFY(stranger.Send(QByteArray::fromHex("01000001231100000000000000"), gateway->HostPort()));
    QVERIFY(fake.Send(QByteArray::fromHex("01000007FFFF00000000000000"), gateway->HostPort(), 1));
    QVERIFY(dump.WaitForOutput("can1 7FF#FF\n"));
    const clitest::CliResult result = dump.Finish(SIGTERM);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(Lines(result.output).size(), 1);
    QString summary = QStringLiteral("corvane-cli dump: 1 frames, 0 datagrams dropped by the system");
    if (!from.isEmpty())
        summary += QStringLiteral("; 3 datagrams from other senders than the gateway's 127.0.0.1:%1 and %2 ignored, "
                                  "the first from %3:%4 (see -a and -p)")
                       .arg(fake.Port())
                       .arg(fake.Port() + 1)
                       .arg(from)
                       .arg(stranger.Port());
    QVERIFY2(result.errors.endsWith(summary + '\n'), qPrintable(result.errors));
}

void TestCliDump::failures_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("holdHostPort");
    QTest::addColumn<QString>("says");
    QTest::newRow("host port taken")
        << QStringList{} << true
        << "Address already in use; another program takes the gateway's traffic there (a corvane-cli dump or "
           "config perhaps): -P PORT listens at another port, to which config set host_port=PORT sends the traffic\n";
    QTest::newRow("log file in no folder")
        << QStringList{"-f", "/nonexistent/folder/x.log"} << false << "cannot write /nonexistent/folder/x.log";
}

void TestCliDump::failures()
{
    QFETCH(QStringList, options);
    QFETCH(bool, holdHostPort);
    QFETCH(QString, says);
    QUdpSocket holder;
    if (holdHostPort)
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, gateway->HostPort()));
    const clitest::CliResult result = clitest::RunCli(QStringList{"dump"} + gateway->Options() + options);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(says), qPrintable(result.errors));
}

QTEST_GUILESS_MAIN(TestCliDump)
#include "tst_cli_dump.moc"
