// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "UdpPeer.h"

#include <QTest>

using clitest::Args;
using clitest::CliGateway;
using clitest::RunCli;
using testsupport::UdpPeer;

namespace {

QByteArray Hex(const QList<QByteArray> &records)
{
    QByteArray all;
    for (const QByteArray &record : records)
        all += record.toHex().toUpper() + ' ';
    return all.trimmed();
}

} // namespace

// corvane-cli send against a gateway process: what arrives at the host from
// the other end of the gateway's loop is what the frame text says.
class TestCliSend : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyForm_data();
    void everyForm();
    void channelNames_data();
    void channelNames();
    void refusalSendsNothing_data();
    void refusalSendsNothing();
    void countAndInterval_data();
    void countAndInterval();

private:
    std::unique_ptr<UdpPeer> host;
    std::unique_ptr<CliGateway> gateway;
};

void TestCliSend::init()
{
    host = std::make_unique<UdpPeer>();
    gateway = std::make_unique<CliGateway>(host->Port());
    QVERIFY(gateway->Start());
}

void TestCliSend::cleanup()
{
    gateway.reset();
    host.reset();
}

void TestCliSend::everyForm_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("arrivesFrom");
    QTest::addColumn<QByteArray>("records");
    QTest::newRow("standard, 4 bytes") << Args("can0 123#DEADBEEF") << 1 << QByteArray("0400000123DEADBEEF00000000");
    QTest::newRow("extended, 1 byte") << Args("can0 12345678#00") << 1 << QByteArray("81123456780000000000000000");
    QTest::newRow("no data") << Args("can0 123#") << 1 << QByteArray("00000001230000000000000000");
    QTest::newRow("remote") << Args("can0 123#R") << 1 << QByteArray("40000001230000000000000000");
    QTest::newRow("remote, length 3") << Args("can1 123#R3") << 0 << QByteArray("43000001230000000000000000");
    QTest::newRow("separators, lower case") << Args("can1 7ff#01.02.0a.0B") << 0 << QByteArray("04000007FF01020A0B00000000");
    QTest::newRow("length code above 8")
        << Args("can0 1FFFFFFF#0102030405060708_F") << 1 << QByteArray("8F1FFFFFFF0102030405060708");
    QTest::newRow("several, in order")
        << Args("can1 001#11 00000002#2222 003#R") << 0
        << QByteArray("01000000011100000000000000 82000000022222000000000000 40000000030000000000000000");
}

void TestCliSend::everyForm()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, arrivesFrom);
    QFETCH(QByteArray, records);
    const clitest::CliResult result = RunCli(QStringList{QStringLiteral("send")} + gateway->Options() + arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.errors, QString());
    const int expected = int(records.count(' ')) + 1;
    QTRY_COMPARE(host->RecordsFrom(gateway->ChannelPort(arrivesFrom)).size(), expected);
    QCOMPARE(Hex(host->RecordsFrom(gateway->ChannelPort(arrivesFrom))), records);
}

void TestCliSend::channelNames_data()
{
    QTest::addColumn<QString>("channel"); // DEVICE: the gateway's device port
    QTest::addColumn<int>("arrivesFrom");
    QTest::newRow("name with the port, can0") << "127.0.0.1:DEVICE/can0" << 1;
    QTest::newRow("name with the port, can1") << "127.0.0.1:DEVICE/can1" << 0;
    QTest::newRow("name, port of -p") << "-p DEVICE 127.0.0.1/can0" << 1;
    QTest::newRow("-a and -p, channel alone") << "-a 127.0.0.1 -p DEVICE can1" << 0;
}

// The gateway's channel as a name, with the address in it, reaches the
// channel that -a and -p name.
void TestCliSend::channelNames()
{
    QFETCH(QString, channel);
    QFETCH(int, arrivesFrom);
    const QStringList named =
        channel.replace(QStringLiteral("DEVICE"), QString::number(gateway->ChannelPort(0))).split(QLatin1Char(' '));
    const clitest::CliResult result = RunCli(QStringList{QStringLiteral("send")} + named + Args("7FF#AA"));
    QCOMPARE(result.errors, QString());
    QCOMPARE(result.exitCode, 0);
    QTRY_COMPARE(host->RecordsFrom(gateway->ChannelPort(arrivesFrom)).size(), 1);
    QCOMPARE(Hex(host->RecordsFrom(gateway->ChannelPort(arrivesFrom))), QByteArray("01000007FFAA00000000000000"));
    QCOMPARE(host->RecordsFrom(gateway->ChannelPort(1 - arrivesFrom)).size(), 0);
}

void TestCliSend::refusalSendsNothing_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("says");
    QTest::newRow("bad data digit") << Args("123#11 123#11G2") << "'123#11G2' is no frame: a data byte is two hex digits (character 7, 'G')";
    QTest::newRow("odd digits") << Args("123#123") << "'123#123' is no frame: a data byte is two hex digits (character 8, the end)";
    QTest::newRow("four-digit identifier") << Args("1234#11") << "'1234#11' is no frame: an identifier is 3 hex digits (standard) or 8 (extended), then '#' (character 5, '#')";
    QTest::newRow("no #") << Args("123") << "'123' is no frame: an identifier is 3 hex digits (standard) or 8 (extended), then '#' (character 4, the end)";
    QTest::newRow("standard above 7FF") << Args("800#") << "'800#' is no frame: a standard identifier goes up to 7FF (character 1, '8')";
    QTest::newRow("extended above 1FFFFFFF") << Args("20000000#") << "'20000000#' is no frame: an extended identifier goes up to 1FFFFFFF (character 1, '2')";
    QTest::newRow("nine bytes") << Args("123#112233445566778899") << "at most 8 data bytes (character 21, '9')";
    QTest::newRow("remote length 9") << Args("123#R9") << "0 to 8 (character 6, '9')";
    QTest::newRow("stray dot") << Args("123#11..22") << "'.' stands only between two data bytes (character 8, '.')";
    QTest::newRow("length code after 2 bytes") << Args("123#1122_9") << "(character 9, '_')";
    QTest::newRow("length code 8") << Args("123#0102030405060708_8") << "9 to F (character 22, '8')";
    QTest::newRow("CAN FD frame") << Args("123##1112233")
                                  << "'123##1112233' is no frame: CAN FD frames cannot be sent through the gateway (character 5, '#')";
    QTest::newRow("no frame") << Args("") << "a channel (can0 or can1) and at least one frame";
}

// A refused frame is named with the position of its first bad character,
// and not even the good frames before it are sent: the marker sent after
// the refusal is the first record to arrive.
void TestCliSend::refusalSendsNothing()
{
    QFETCH(QStringList, frames);
    QFETCH(QString, says);
    frames.removeAll(QString());
    const clitest::CliResult result =
        RunCli(QStringList{QStringLiteral("send")} + gateway->Options() + QStringList{QStringLiteral("can0")} + frames);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.errors.contains(says), qPrintable(result.errors));
    QCOMPARE(RunCli(QStringList{QStringLiteral("send")} + gateway->Options() + Args("can0 7FF#AA")).exitCode, 0);
    QTRY_COMPARE(host->RecordsFrom(gateway->ChannelPort(1)).size(), 1);
    QCOMPARE(Hex(host->RecordsFrom(gateway->ChannelPort(1))), QByteArray("01000007FFAA00000000000000"));
}

void TestCliSend::countAndInterval_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("ids");
    QTest::newRow("-n 100, as fast as possible") << Args("-n 100 can0 001#") << QByteArray("001").repeated(100);
    QTest::newRow("three frames twice") << Args("-n2 can0 001# 002# 003#") << QByteArray("001002003001002003");
    QTest::newRow("paced") << Args("-n 3 -i 5 can0 001# 002#") << QByteArray("001002001002001002");
    QTest::newRow("long options") << Args("--count 2 --interval 1 can0 003#") << QByteArray("003003");
}

// -n repeats the frames in their order, with or without -i.
void TestCliSend::countAndInterval()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, ids);
    const clitest::CliResult result = RunCli(QStringList{QStringLiteral("send")} + gateway->Options() + arguments);
    QCOMPARE(result.exitCode, 0);
    const int expected = int(ids.size() / 3);
    QTRY_COMPARE(host->RecordsFrom(gateway->ChannelPort(1)).size(), expected);
    QByteArray arrived;
    for (const QByteArray &record : host->RecordsFrom(gateway->ChannelPort(1)))
        arrived += record.mid(1, 4).toHex().toUpper().right(3);
    QCOMPARE(arrived, ids);
}

QTEST_GUILESS_MAIN(TestCliSend)
#include "tst_cli_send.moc"
