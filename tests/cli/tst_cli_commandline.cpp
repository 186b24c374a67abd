// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"

#include <QTest>

using clitest::RunCli;

class TestCliCommandLine : public QObject {
    Q_OBJECT
private slots:
    void helpAndVersion_data();
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
};

void TestCliCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << QStringLiteral("Commands:");
    QTest::newRow("short help") << QStringList{QStringLiteral("-h")} << QStringLiteral("--device-port");
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << QStringLiteral("corvane-cli 1.");
    for (const char *command : {"dump", "send", "play", "config", "filter"})
        QTest::newRow(command) << QStringList{QString::fromLatin1(command), QStringLiteral("--help")}
                               << QStringLiteral("Usage: corvane-cli %1").arg(QLatin1String(command));
    QTest::newRow("help after other options")
        << QStringList{QStringLiteral("send"), QStringLiteral("-a"), QStringLiteral("nonsense"),
                       QStringLiteral("--help")}
        << QStringLiteral("--host-port");
}

// Help and version are data: standard output, status 0, nothing on
// standard error.
void TestCliCommandLine::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const clitest::CliResult result = RunCli(arguments);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.output.contains(expected.toUtf8()), result.output.constData());
    QCOMPARE(result.errors, QString());
}

void TestCliCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");

    const auto args = clitest::Args;
    QTest::newRow("no command") << QStringList{} << QStringLiteral("a command is needed");
    QTest::newRow("unknown command") << args("dumb") << QStringLiteral("'dumb'");
    QTest::newRow("unknown option") << args("send -Z -a 127.0.0.1 can0 123#") << QStringLiteral("'Z'");
    QTest::newRow("unknown long option")
        << args("send --zap -a 127.0.0.1 can0 123#") << QStringLiteral("'zap'");
    QTest::newRow("value missing") << args("send can0 123# -a") << QStringLiteral("'-a'");
    QTest::newRow("no address") << args("send can0 123#") << QStringLiteral("-a/--address");
    QTest::newRow("address out of range")
        << args("send -a 127.0.0.256 can0 123#") << QStringLiteral("'127.0.0.256'");
    QTest::newRow("address short") << args("send -a 127.1 can0 123#") << QStringLiteral("'127.1'");
    QTest::newRow("address with a sign") << args("send -a 127.0.0.+1 can0 123#") << QStringLiteral("'127.0.0.+1'");
    QTest::newRow("address name")
        << args("send --address localhost can0 123#") << QStringLiteral("-a/--address");
    QTest::newRow("device port beyond the pair")
        << args("send -a 127.0.0.1 -p 65535 can0 123#") << QStringLiteral("-p/--device-port");
    QTest::newRow("device port zero")
        << args("send -a 127.0.0.1 --device-port 0 can0 123#") << QStringLiteral("'0'");
    QTest::newRow("host port text")
        << args("send -a 127.0.0.1 -P x can0 123#") << QStringLiteral("-P/--host-port");
    QTest::newRow("bind") << args("send -a 127.0.0.1 --bind any can0 123#")
                          << QStringLiteral("--bind takes an IPv4 address");
    QTest::newRow("send: channel") << args("send -a 127.0.0.1 can2 123#") << QStringLiteral("not 'can2'");
    QTest::newRow("send: count") << args("send -a 127.0.0.1 -n 0 can0 123#") << QStringLiteral("-n/--count");
    QTest::newRow("send: interval") << args("send -a 127.0.0.1 -i x can0 123#") << QStringLiteral("-i/--interval");
    QTest::newRow("dump: time stamps") << args("dump -a 127.0.0.1 -t x") << QStringLiteral("-t takes a");
    QTest::newRow("dump: two log files") << args("dump -a 127.0.0.1 -l -f x.log") << QStringLiteral("-l and -f");
    QTest::newRow("dump: log format on the screen")
        << args("dump -a 127.0.0.1 --format blf") << QStringLiteral("--format is the format of a log file: give -l or -f");
    QTest::newRow("dump: no log format")
        << args("dump -a 127.0.0.1 -f x.log --format mf4") << QStringLiteral("--format takes candump, asc, blf or trc, not 'mf4'");
    QTest::newRow("dump: count") << args("dump -a 127.0.0.1 -n0") << QStringLiteral("-n takes a whole number");
    QTest::newRow("dump: quiet time") << args("dump -a 127.0.0.1 -T x") << QStringLiteral("-T takes a whole number");
    QTest::newRow("dump: interface") << args("dump -a 127.0.0.1 can3") << QStringLiteral("'can3'");
    QTest::newRow("dump: filter digit") << args("dump -a 127.0.0.1 can0,12G:7FF") << QStringLiteral("'12G:7FF'");
    QTest::newRow("dump: filter too long")
        << args("dump -a 127.0.0.1 can0,123456789:7FF") << QStringLiteral("'123456789:7FF'");
    QTest::newRow("dump: error frame filter") << args("dump -a 127.0.0.1 can0,#FF") << QStringLiteral("'#FF'");
    QTest::newRow("play: no file") << args("play -a 127.0.0.1") << QStringLiteral("the log file to play");
    QTest::newRow("play: two files") << args("play -a 127.0.0.1 a.log b.log") << QStringLiteral("'b.log'");
    QTest::newRow("play: speed") << args("play -a 127.0.0.1 -s -1 a.log") << QStringLiteral("-s/--speed");
    QTest::newRow("play: loops") << args("play -a 127.0.0.1 -l 0 a.log") << QStringLiteral("-l/--loop");
    QTest::newRow("play: map channel")
        << args("play -a 127.0.0.1 --map can2=can0 a.log") << QStringLiteral("'can2=can0'");
    QTest::newRow("play: map without =") << args("play -a 127.0.0.1 --map can0 a.log") << QStringLiteral("'can0'");
    QTest::newRow("play: map twice")
        << args("play -a 127.0.0.1 --map can0=can1 --map can1=can1 a.log")
        << QStringLiteral("names the log's can1 twice");
}

// A usage error is status 2 with one message on standard error that names
// the option or value, the pointer to the help after it, and no data.
void TestCliCommandLine::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const clitest::CliResult result = RunCli(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.errors.contains(named), qPrintable(result.errors));
    QVERIFY2(result.errors.startsWith(QLatin1String("corvane-cli")), qPrintable(result.errors));
    // The message in one line, then the pointer to the help.
    const QStringList lines = result.errors.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].startsWith(QLatin1String("Try 'corvane-cli")) && lines[1].endsWith(QLatin1String(" --help'.")),
             qPrintable(result.errors));
    QCOMPARE(lines[2], QString());
    QCOMPARE(result.output, QByteArray());
}

QTEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_cli_commandline.moc"
