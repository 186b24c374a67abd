// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Every program refuses a command line the same way: the program (or the
// program and its command) and what is wrong on one line of standard error,
// the pointer to its help on the next, nothing on standard output, exit
// status 2. Each runs as a user runs it, without a display, so that the
// windows show they answer before they need one.

namespace {

QString Program(const QString &name)
{
    if (name == QLatin1String("corvane-cli"))
        return QStringLiteral(CORVANE_CLI);
    if (name == QLatin1String("corvane-gateway"))
        return QStringLiteral(CORVANE_GATEWAY);
    if (name == QLatin1String("corvane-bridge"))
        return QStringLiteral(CORVANE_BRIDGE);
    if (name == QLatin1String("corvane"))
        return QStringLiteral(CORVANE_TESTER);
    if (name == QLatin1String("corvane-config"))
        return QStringLiteral(CORVANE_CONFIG);
    if (name == QLatin1String("corvane-scope"))
        return QStringLiteral(CORVANE_SCOPE);
    if (name == QLatin1String("corvane-bench"))
        return QStringLiteral(CORVANE_BENCH);
    return QStringLiteral(CORVANE_LITE);
}

struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

Run Start(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.start(Program(program), arguments);
    Run run;
    run.finished = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

class TestRefusals : public QObject {
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
    void windowsAnswerWithoutDisplay_data();
    void windowsAnswerWithoutDisplay();
};

void TestRefusals::refused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("who"); // the program, and its command
    QTest::addColumn<QString>("message");
    const auto row = [](const char *program, const QStringList &arguments, const char *who, const char *message) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(program), arguments.join(QLatin1Char(' ')))))
            << QString::fromLatin1(program) << arguments << QString::fromLatin1(who) << QString::fromLatin1(message);
    };

    row("corvane-cli", {}, "corvane-cli", "a command is needed; corvane-cli --help lists them");
    row("corvane-cli", {"dumb"}, "corvane-cli", "no command 'dumb'; corvane-cli --help lists them");
    row("corvane-cli", {"--zap"}, "corvane-cli", "Unknown option 'zap'");
    // Addresses that read as loopback to a reader that took them, so that
    // a fault sends nothing beyond this machine.
    row("corvane-cli", {"send", "-a", "0127.0.0.1", "can0", "123#"}, "corvane-cli send",
        "-a/--address takes an IPv4 address such as 127.0.0.1, not '0127.0.0.1'");
    row("corvane-cli", {"send", "0127.0.0.1/can0", "123#"}, "corvane-cli send",
        "'0127.0.0.1/can0' names no gateway channel: write ADDRESS[:DEVICE_PORT]/can0 or /can1, such as "
        "192.168.0.101/can0 or 192.168.0.101:4000/can1, with an IPv4 address and a device port from 1 to 65534");
    row("corvane-cli", {"send", "-a", "127.0.0.1", "-P", "65536", "can0", "123#"}, "corvane-cli send",
        "-P/--host-port takes a port from 1 to 65535, not '65536'");
    row("corvane-cli", {"send", "-a", "127.0.0.1", "-p", "65535", "can0", "123#"}, "corvane-cli send",
        "-p/--device-port takes a port from 1 to 65534, not '65535'");
    row("corvane-cli", {"send", "-a", "127.0.0.1", "127.0.0.1/can0", "123#"}, "corvane-cli send",
        "'127.0.0.1/can0' names the gateway's address, and so does -a/--address: give one of them");
    row("corvane-cli", {"send", "-p", "4000", "127.0.0.1:4000/can0", "123#"}, "corvane-cli send",
        "'127.0.0.1:4000/can0' names the device port, and so does -p/--device-port: give one of them");
    row("corvane-cli", {"send", "127.0.0.1/any", "123#"}, "corvane-cli send",
        "'127.0.0.1/any' names no gateway channel: write ADDRESS[:DEVICE_PORT]/can0 or /can1, such as "
        "192.168.0.101/can0 or 192.168.0.101:4000/can1, with an IPv4 address and a device port from 1 to 65534");
    row("corvane-cli", {"send", "can0", "123#"}, "corvane-cli send",
        "-a/--address is needed: the gateway's IPv4 address");
    row("corvane-cli", {"send", "-a", "127.0.0.1", "-n", "0", "can0", "123#"}, "corvane-cli send",
        "-n/--count takes a whole number from 1 to 1000000000000, not '0'");
    // Channels of several gateways, each named once, each with a name of
    // its own in the log.
    row("corvane-cli", {"dump", "127.0.0.2/can0", "127.0.0.2/any"}, "corvane-cli dump",
        "'127.0.0.2/can0' and '127.0.0.2/any' both name 127.0.0.2:4000/can0: name each channel once, with all "
        "its filters after the one name (ADDRESS/can0,123:7FF,124:7FF)");
    row("corvane-cli", {"dump", "127.0.0.3/any", "127.0.0.2/can1", "127.0.0.2:4000/can1,123:7FF"}, "corvane-cli dump",
        "'127.0.0.2/can1' and '127.0.0.2:4000/can1' both name 127.0.0.2:4000/can1: name each channel once, with all "
        "its filters after the one name (ADDRESS/can0,123:7FF,124:7FF)");
    row("corvane-cli", {"dump", "127.0.0.2:4000/any", "127.0.0.2:4001/can1"}, "corvane-cli dump",
        "'127.0.0.2:4000/any' and '127.0.0.2:4001/can1' name gateways whose channels share port 4001: it would be "
        "a channel of both");
    row("corvane-cli", {"dump", "127.0.0.2/any", "127.0.0.3/any", "--name", "127.0.0.3/can1=gateway-three-can1"},
        "corvane-cli dump",
        "--name 127.0.0.3/can1=gateway-three-can1: a name is 1 to 15 letters, digits, '_', '-' or '.', as an "
        "interface's, not 'gateway-three-can1'");
    row("corvane-cli", {"dump", "127.0.0.2/any", "--name", "127.0.0.2/can0=gw 2"}, "corvane-cli dump",
        "--name 127.0.0.2/can0=gw 2: a name is 1 to 15 letters, digits, '_', '-' or '.', as an interface's, "
        "not 'gw 2'");
    row("corvane-cli", {"dump", "127.0.0.2/any", "--name", "127.0.0.2/can0=can1"}, "corvane-cli dump",
        "127.0.0.2:4000/can0 and 127.0.0.2:4000/can1 would both be named can1 in the log: give them names of their "
        "own with --name CHANNEL=NAME");
    row("corvane-cli", {"dump", "127.0.0.2/any", "127.0.0.3/any", "--name", "127.0.0.2/can1=gw", "--name",
                        "127.0.0.3/can0=gw"},
        "corvane-cli dump",
        "127.0.0.2:4000/can1 and 127.0.0.3:4000/can0 would both be named gw in the log: give them names of their "
        "own with --name CHANNEL=NAME");
    row("corvane-cli", {"dump", "127.1.0.5/any", "127.2.0.5/any"}, "corvane-cli dump",
        "127.1.0.5:4000/can0 and 127.2.0.5:4000/can0 would both be named g0.5c0 in the log: give them names of their "
        "own with --name CHANNEL=NAME");
    row("corvane-cli", {"dump", "127.0.0.2/any", "--name", "127.0.0.4/can0=gw4"}, "corvane-cli dump",
        "--name 127.0.0.4/can0=gw4: the dump takes no channel of 127.0.0.4:4000");
    row("corvane-cli", {"dump", "127.0.0.2/any", "--name", "127.0.0.2/any=gw"}, "corvane-cli dump",
        "'127.0.0.2/any' names no gateway channel: write ADDRESS[:DEVICE_PORT]/can0 or /can1, such as "
        "192.168.0.101/can0 or 192.168.0.101:4000/can1, with an IPv4 address and a device port from 1 to 65534");
    row("corvane-cli", {"dump", "-a", "127.0.0.1", "--rotate-size", "100M"}, "corvane-cli dump",
        "--rotate-size cuts a log file into several: give -l or -f");
    row("corvane-cli", {"dump", "-a", "127.0.0.1", "-f", "x.log", "--rotate-size", "1K"}, "corvane-cli dump",
        "--rotate-size takes a size of 4K or more, not '1K'");
    row("corvane-cli", {"dump", "-a", "127.0.0.1", "-l", "--rotate-time", "500ms"}, "corvane-cli dump",
        "--rotate-time takes a time of 1s or more, not '500ms'");
    row("corvane-cli", {"play", "--map", "g0.2c0=127.0.0.2/any", "a.log"}, "corvane-cli play",
        "'127.0.0.2/any' names no gateway channel: write ADDRESS[:DEVICE_PORT]/can0 or /can1, such as "
        "192.168.0.101/can0 or 192.168.0.101:4000/can1, with an IPv4 address and a device port from 1 to 65534");
    row("corvane-cli", {"play", "--map", "127.0.0.2/can0=127.0.0.3/can1", "a.log"}, "corvane-cli play",
        "--map takes CHANNEL=INTERFACE with CHANNEL can0 or can1 (can1=can0 sends the log's can0 frames on can1) or "
        "ADDRESS[:DEVICE_PORT]/CHANNEL, or INTERFACE=ADDRESS[:DEVICE_PORT]/CHANNEL, not '127.0.0.2/can0=127.0.0.3/can1'");
    row("corvane-cli", {"play", "--map", "can0=g0.2c0", "a.log"}, "corvane-cli play",
        "-a/--address is needed: the gateway's IPv4 address");
    row("corvane-cli", {"dump", "127.0.0.1:4000/can0,12G:7FF"}, "corvane-cli dump",
        "'127.0.0.1:4000/can0,12G:7FF': a filter is ID:MASK or ID~MASK in hex, or j, not '12G:7FF'");
    row("corvane-cli", {"dump", "-a", "127.0.0.1", "can3"}, "corvane-cli dump",
        "the channel is can0, can1 or any, or ADDRESS[:DEVICE_PORT]/can0, /can1 or /any, not 'can3'");
    row("corvane-cli", {"play", "-a", "127.0.0.1", "-s", "x", "a.log"}, "corvane-cli play",
        "-s/--speed takes a number of at least 0, not 'x'");
    row("corvane-cli", {"config", "-a", "127.0.0.1", "-p", "4000", "show"}, "corvane-cli config",
        "-p/--device-port is of no use here: the settings go to the configuration port (--config-port)");
    row("corvane-cli", {"config", "-a", "127.0.0.1", "set", "host_ip=010.0.0.1"}, "corvane-cli config",
        "host_ip=010.0.0.1: not an IPv4 address (four numbers 0 to 255 joined by dots)");
    row("corvane-cli", {"config", "-a", "127.0.0.1", "--config-port", "0", "show"}, "corvane-cli config",
        "--config-port takes a port from 1 to 65535, not '0'");
    row("corvane-cli", {"filter", "explain", "-a", "127.0.0.1", "-p", "4000", "can0"}, "corvane-cli filter",
        "-p/--device-port is of no use here: the settings go to the configuration port (--config-port)");
    row("corvane-cli", {"filter", "explain", "127.0.0.1:4000/can0"}, "corvane-cli filter",
        "'127.0.0.1:4000/can0' gives a device port, which is of no use here: write ADDRESS/can0 or /can1");

    // Ranges in 127.0.0.0/8, so that a scan that took them sent nothing
    // beyond this machine; the multicast and broadcast refusals are
    // tst_addressrange's.
    row("corvane-cli", {"scan"}, "corvane-cli scan", "give the addresses to ask: RANGE such as 192.168.0.0/24");
    row("corvane-cli", {"scan", "127.0.0.1-0"}, "corvane-cli scan",
        "'127.0.0.1-0' is no range of addresses: write ADDRESS/BITS (192.168.0.0/24), ADDRESS-LAST "
        "(192.168.0.100-120) or one IPv4 address");
    row("corvane-cli", {"scan", "127.0.0.0/33"}, "corvane-cli scan",
        "'127.0.0.0/33' is no range of addresses: write ADDRESS/BITS (192.168.0.0/24), ADDRESS-LAST "
        "(192.168.0.100-120) or one IPv4 address");
    row("corvane-cli", {"scan", "127.0.0.0/19"}, "corvane-cli scan",
        "'127.0.0.0/19' brings the scan to more than 4096 addresses (0 before it, 8190 in it); ask at most 4096 "
        "in one run");
    row("corvane-cli", {"scan", "127.0.0.0/20", "127.0.15.0/24", "127.0.16.1-3"}, "corvane-cli scan",
        "'127.0.16.1-3' brings the scan to more than 4096 addresses (4094 before it, 3 in it); ask at most 4096 "
        "in one run");
    row("corvane-cli", {"scan", "-P", "0", "127.0.0.1"}, "corvane-cli scan",
        "-P/--host-port takes a port from 1 to 65535, not '0'");

    row("corvane-gateway", {"--fast"}, "corvane-gateway", "Unknown option 'fast'");
    row("corvane-gateway", {"now"}, "corvane-gateway", "unexpected argument 'now'");
    row("corvane-gateway", {"--listen", "0127.0.0.1"}, "corvane-gateway",
        "--listen takes an IPv4 address such as 127.0.0.1, not '0127.0.0.1'");
    row("corvane-gateway", {"--config-port", "65536"}, "corvane-gateway",
        "--config-port takes a port from 1 to 65535, not '65536'");
    row("corvane-gateway", {"--mac", "02:43:56:47:57"}, "corvane-gateway",
        "--mac takes six hex bytes such as 02:43:56:47:57:01, not '02:43:56:47:57'");
    row("corvane-gateway", {"--can0", "socketcan"}, "corvane-gateway",
        "--can0 takes loop, none or PLUGIN:INTERFACE (socketcan:can0, virtualcan:can0), not 'socketcan'");
    row("corvane-gateway", {"--batch", "0"}, "corvane-gateway", "--batch takes a whole number from 1 to 1000, not '0'");

    row("corvane-bridge", {}, "corvane-bridge",
        "give pairs GATEWAY_CHANNEL PLUGIN:INTERFACE, one for each channel to bridge");
    row("corvane-bridge", {"127.0.0.1/can5", "virtualcan:can0"}, "corvane-bridge",
        "'127.0.0.1/can5' names no gateway channel: write ADDRESS[:DEVICE_PORT]/can0 or /can1, such as "
        "192.168.0.101/can0 or 192.168.0.101:4000/can1, with an IPv4 address and a device port from 1 to 65534");
    row("corvane-bridge", {"127.0.0.1/can0", "vcan0"}, "corvane-bridge",
        "'vcan0' names no Qt Serial Bus device: write PLUGIN:INTERFACE, such as socketcan:vcan0 or "
        "virtualcan:can0");
    row("corvane-bridge", {"127.0.0.1/can0", "virtualcan:can0", "-P", "0"}, "corvane-bridge",
        "-P/--host-port takes a port from 1 to 65535, not '0'");
    row("corvane-bridge", {"127.0.0.1/can0", "virtualcan:can0", "--bitrate", "123457"}, "corvane-bridge",
        "-b/--bitrate takes a bit rate the gateway's controller makes exactly (bits a second, such as 500000), "
        "not '123457'");

    for (const char *window : {"corvane", "corvane-config", "corvane-lite"}) {
        row(window, {"--bogus"}, window, "Unknown option 'bogus'");
        row(window, {"stray"}, window, "unexpected argument 'stray'");
        row(window, {"-platform"}, window, "Missing value after '-platform'");
    }
    row("corvane-scope", {"--bogus"}, "corvane-scope", "Unknown option 'bogus'");
    row("corvane-scope", {"one.log", "two.log"}, "corvane-scope", "one log at a time, not 'two.log'");
    row("corvane-scope", {"--dbc"}, "corvane-scope", "Missing value after '--dbc'");
    row("corvane-scope", {"--connect", "192.168.0"}, "corvane-scope",
        "--connect takes an IPv4 address and an optional device port from 1 to 65534, such as 192.168.0.101 or "
        "192.168.0.101:4000, not '192.168.0'");
    row("corvane-scope", {"--connect", "127.0.0.1:65535"}, "corvane-scope",
        "--connect takes an IPv4 address and an optional device port from 1 to 65534, such as 192.168.0.101 or "
        "192.168.0.101:4000, not '127.0.0.1:65535'");

    // Refused before a figure puts load on the machine.
    row("corvane-bench", {"--fast"}, "corvane-bench", "Unknown option 'fast'");
    row("corvane-bench", {"plugin"}, "corvane-bench", "unexpected argument 'plugin'");
    row("corvane-bench", {"--quick", "--only", "0"}, "corvane-bench",
        "--only takes a figure's number from 1 to 20 or its name (--help lists them), not '0'");
    row("corvane-bench", {"--only", "11", "--only", "plugins"}, "corvane-bench",
        "--only takes a figure's number from 1 to 20 or its name (--help lists them), not 'plugins'");
}

void TestRefusals::refused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, who);
    QFETCH(QString, message);
    const Run run = Start(program, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.errors, QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(who, message));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.output, QByteArray());
}

void TestRefusals::windowsAnswerWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("starts");
    for (const char *window : {"corvane", "corvane-config", "corvane-lite"}) {
        const QString name = QString::fromLatin1(window);
        QTest::newRow(qPrintable(name + QStringLiteral(" --help")))
            << name << QStringList{QStringLiteral("--help")} << QStringLiteral("Usage: %1 [QT-OPTIONS]\n").arg(name);
        QTest::newRow(qPrintable(name + QStringLiteral(" -platform offscreen -h")))
            << name << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-h")}
            << QStringLiteral("Usage: %1 [QT-OPTIONS]\n").arg(name);
        QTest::newRow(qPrintable(name + QStringLiteral(" --version")))
            << name << QStringList{QStringLiteral("--version")} << QStringLiteral("%1 1.").arg(name);
    }
    // The figures' list, not the figures.
    QTest::newRow("corvane-bench --help") << QStringLiteral("corvane-bench") << QStringList{QStringLiteral("--help")}
                                          << QStringLiteral("Usage: corvane-bench [OPTIONS]\n");
}

// Help and version are data: standard output, status 0, nothing on
// standard error, and no display asked for.
void TestRefusals::windowsAnswerWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, starts);
    const Run run = Start(program, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.startsWith(starts.toUtf8()), run.output.constData());
}

QTEST_GUILESS_MAIN(TestRefusals)
#include "tst_refusals.moc"
