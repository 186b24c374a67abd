// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-cli's results on a standard output that takes nothing: each
// command that prints one exits 1 and says so, instead of 0.
#include "CliRun.h"
#include "UdpPeer.h"

#include <QTest>

using clitest::CliGateway;
using clitest::CliResult;

class TestCliOutput : public QObject {
    Q_OBJECT
private slots:
    void fullOutputFails_data();
    void fullOutputFails();
    void dumpOnFullOutputFails();
};

void TestCliOutput::fullOutputFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("gateway"); // whether the command asks the gateway
    QTest::newRow("config show") << QStringList{"config", "show"} << true;
    QTest::newRow("config show --json") << QStringList{"config", "show", "--json"} << true;
    QTest::newRow("config set") << QStringList{"config", "set", "can0.acc_code=0x12345678"} << true;
    QTest::newRow("filter explain") << QStringList{"filter", "explain", "--code", "0", "--mask", "FFFFFFFF",
                                                   "--mode", "single"} << false;
    QTest::newRow("filter explain --json") << QStringList{"filter", "explain", "--code", "0", "--mask", "0",
                                                          "--mode", "dual", "--json"} << false;
    QTest::newRow("filter make") << QStringList{"filter", "make", "123"} << false;
    QTest::newRow("a command's help") << QStringList{"dump", "--help"} << false;
    QTest::newRow("the program's help") << QStringList{"--help"} << false;
    QTest::newRow("version") << QStringList{"--version"} << false;
}

void TestCliOutput::fullOutputFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, gateway);
    CliGateway device;
    if (gateway) {
        QVERIFY(device.Start());
        // config talks to the configuration port alone, and refuses -p.
        arguments << QStringList{"-a", "127.0.0.1", "-P", QString::number(device.HostPort()), "--config-port",
                                 QString::number(device.Process().ConfigPort())};
    }
    const auto toFull = [](QProcess &process) { process.setStandardOutputFile(QStringLiteral("/dev/full")); };
    const CliResult result = clitest::RunCli(arguments, 30000, toFull);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QLatin1String(": cannot write to standard output: No space left on device\n")),
             qPrintable(result.errors));
}

// dump writes its lines through a writer thread of its own; a line that does
// not arrive ends it with status 1 too.
void TestCliOutput::dumpOnFullOutputFails()
{
    CliGateway device;
    QVERIFY(device.Start({QStringLiteral("--no-pacing")}));
    QProcess dump;
    dump.setStandardOutputFile(QStringLiteral("/dev/full"));
    dump.start(clitest::CliProgram(), QStringList{"dump", "-n", "1"} + device.Options());
    QVERIFY(QTest::qWaitFor([&] { return testsupport::PortBound(device.HostPort()); }, 10000));
    QVERIFY(testsupport::SendDatagram(QByteArray::fromHex("01000001231100000000000000"), device.ChannelPort(0)));
    QVERIFY(dump.waitForFinished(10000));
    QCOMPARE(dump.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dump.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(dump.readAllStandardError());
    QVERIFY2(errors.contains(QLatin1String(": writing to standard output failed: No space left on device\n")),
             qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
