// SPDX-License-Identifier: GPL-3.0-or-later
#include "CanFrame.h"
#include "ConfigDatagrams.h"
#include "ConfigRecords.h"
#include "GatewayProcess.h"
#include "Ports.h"
#include "UdpPeer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

using gatewaytest::GatewayProcess;
using gatewaytest::Record;
using gatewaytest::RecordSendingTo;
using testsupport::UdpPeer;

namespace {

// Runs the gateway program as a child process and judges it from outside: by its datagrams, state
// file, output and exit code. Typically a test opens a UdpPeer, puts that peer's port into the
// gateway's record, starts the process and sends records to the device port for CAN0 or to the
// port above it for CAN1. A frame sent in at one of the two ports should come out from the other.
// Datagrams take their own time, so arrivals are awaited with the QTRY macros before contents and
// counters are compared.
QByteArray Std(quint32 id, const QByteArray &data = QByteArray::fromHex("1122")) { return Record(0, 0, id, data); }

// The value of a counter in the gateway's counter lines: Count(text, "CAN1
// from bus:", "frames") reads the number before "frames" on that line.
qint64 Count(const QString &counters, const QString &line, const QString &what)
{
    // The dot does not match a line break, so the number must stand on the same line as the label.
    // The lazy part passes over earlier numbers whose following words differ. Both texts are
    // escaped because callers pass characters such as the bracket in "dropped (transmit".
    const QRegularExpression pattern(QRegularExpression::escape(line) + QStringLiteral(".*?(\\d+) ")
                                     + QRegularExpression::escape(what));
    const QRegularExpressionMatch match = pattern.match(counters);
    // A missing line or counter gives -1, so a test that expects 0 fails instead of taking absence
    // for zero.
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

// Qt Test runs the private slots as tests and fills the rows of a test from the slot of the same
// name with _data added, so such a pair must be renamed together. The gateways and peers are
// locals of each test, which keeps the tests independent of one another.
class TestGatewayProcess : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void cannotStart_data();
    void cannotStart();
    void readAnswersWithRecordAndMac();
    void writeThenReadAndRebind();
    void unusableWriteIsRefused_data();
    void unusableWriteIsRefused();
    void recordSurvivesARestart();
    void malformedDatagramsAreDropped();
    void loopCarriesFramesAcross_data();
    void loopCarriesFramesAcross();
    void receivingFilterDecides();
    void selfTxRx_data();
    void selfTxRx();
    void saturatedLoopCountsOverflow();
    void deliversToLoopbackWhateverTheHostIp();
    void generatorStopsByItself();
    void everyGeneratorSends();
    void verboseLinesInCandumpStyle();
    void signalsStopCleanly_data();
    void signalsStopCleanly();
    void signalledAsSoonAsItListens_data();
    void signalledAsSoonAsItListens();
};

void TestGatewayProcess::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas"); // empty: nothing at all
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: corvane-gateway" << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "corvane-gateway 1.0" << "";
    // Faulty arguments end with exit code 2, whereas cannotStart() expects 1 when the arguments
    // are fine but the start fails.
    QTest::newRow("unknown option") << QStringList{"--fast"} << 2 << "" << "Unknown option 'fast'";
    QTest::newRow("bad value") << QStringList{"--batch", "x"} << 2 << "" << "--batch takes a whole number";
}

// Uses a bare QProcess, not GatewayProcess, because these calls print something and end by
// themselves without ever serving a port.
void TestGatewayProcess::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    QProcess process;
    process.start(gatewaytest::GatewayProgram(), arguments);
    QVERIFY(process.waitForFinished(10000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(stdoutHas.isEmpty() ? output.isEmpty() : output.contains(stdoutHas), qPrintable(output));
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(stderrHas.isEmpty() ? errors.isEmpty() : errors.contains(stderrHas), qPrintable(errors));
}

void TestGatewayProcess::cannotStart_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("says");
    QTest::newRow("state of 10 bytes") << QByteArray(10, '\0') << false << "not a 44-byte configuration record";
    // An empty state means that no state file is written for this row, so the taken port is the
    // one obstacle.
    QTest::newRow("device port taken") << QByteArray() << true << "cannot bind";
}

void TestGatewayProcess::cannotStart()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, portTaken);
    QFETCH(QString, says);
    GatewayProcess gateway;
    // Declared at function level so that the port stays taken while the gateway tries to start.
    QUdpSocket holder;
    // The port above the device port is CAN1's, so the start has to fail even though CAN0's own
    // port is left alone.
    if (portTaken)
        QVERIFY(holder.bind(QHostAddress::LocalHost, gateway.DevicePort() + 1));
    // The QFile closes at the end of this block, which puts the bytes on disk before the gateway
    // starts and reads them.
    if (!state.isEmpty()) {
        QFile file(gateway.StatePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(state);
    }
    QVERIFY(!gateway.Start());
    QCOMPARE(gateway.Process().state(), QProcess::NotRunning);
    QCOMPARE(gateway.Process().exitCode(), 1);
    QVERIFY2(gateway.ErrorOutput().contains(says), qPrintable(gateway.ErrorOutput()));
}

void TestGatewayProcess::readAnswersWithRecordAndMac()
{
    GatewayProcess gateway;
    QVERIFY(gateway.Start({"--mac", "0A:0B:0C:0D:0E:0F"}));
    UdpPeer host;
    QVERIFY(host.Send(protocol::ReadRequest(), gateway.ConfigPort()));
    QTRY_COMPARE(host.Arrivals().size(), 1);
    const UdpPeer::Arrival &reply = host.Arrivals()[0];
    QCOMPARE(reply.sourcePort, gateway.ConfigPort());
    const protocol::TGatewayConfig::Bytes record = gateway.record.ToBytes();
    // The reply is 50 bytes long: the 44 of the record, then the six of the MAC address in the
    // order given on the command line.
    QCOMPARE(reply.data, QByteArray(reinterpret_cast<const char *>(record.data()), 44)
                             + QByteArray::fromHex("0A0B0C0D0E0F"));
}

// The gateway starts before this peer exists, so its first record cannot name the peer's port. A
// CAN1 record that reaches the peer at the end therefore shows that the written host port took
// effect along with the device ports.
void TestGatewayProcess::writeThenReadAndRebind()
{
    GatewayProcess gateway;
    QVERIFY(gateway.Start());
    UdpPeer host;
    protocol::TGatewayConfig written = RecordSendingTo(host.Port());
    // A fresh pair, because the gateway needs two neighbouring ports: this one for CAN0 and the
    // next for CAN1.
    written.DevUdpPort = testsupport::FreePortPair();
    written.Can0.AccCode = 0x12345678;
    written.Can1.FilterMode = 1;
    written.Can1.Btr0 = 0x01;
    written.Can1.Btr1 = 0x1C;
    QVERIFY(host.Send(protocol::WriteDatagram(written), gateway.ConfigPort()));
    QVERIFY(host.Send(protocol::ReadRequest(), gateway.ConfigPort()));
    QTRY_COMPARE(host.Arrivals().size(), 1);
    const auto reply = protocol::ParseReply(host.Arrivals()[0].data.constData(), int(host.Arrivals()[0].data.size()));
    QVERIFY(reply);
    QCOMPARE(reply->Config.ToBytes(), written.ToBytes());
    // CAN0 is now at the new port, and CAN1 answers from the one after it.
    QVERIFY(host.Send(Std(0x123), written.DevUdpPort));
    // Checks both moves at once: the frame has to be taken at the new CAN0 port and come out from
    // the new CAN1 port.
    QTRY_COMPARE(host.RecordsFrom(written.DevUdpPort + 1).size(), 1);
    QCOMPARE(Count(gateway.Counters(), "configuration:", "writes"), 1);
}

void TestGatewayProcess::unusableWriteIsRefused_data()
{
    QTest::addColumn<QString>("fault");
    // With the configuration port at C this row asks for device port C - 1, which would put CAN1
    // on C itself.
    QTest::newRow("CAN1 on the configuration port") << "config port";
    // CAN1 would need port 65536, which does not fit into 16 bits.
    QTest::newRow("no port for CAN1") << "65535";
    QTest::newRow("device port taken") << "taken";
    QTest::newRow("host port 0") << "host port 0";
}

// A write that the gateway cannot carry out is refused as a whole: it keeps
// the stored record and its ports, warns with the reason and the port it
// stays at, and a host that reads back sees that the write did not hold.
// Sent twice, so that the second warning shows the port that is in use.
void TestGatewayProcess::unusableWriteIsRefused()
{
    QFETCH(QString, fault);
    UdpPeer host;
    GatewayProcess gateway(RecordSendingTo(host.Port()));
    QVERIFY(gateway.Start());
    // Kept as bytes before the copy is altered; the replies and the state file are both held
    // against it.
    const QByteArray stored = testsupport::RecordBytes(gateway.record);
    protocol::TGatewayConfig written = gateway.record;
    // A change that is harmless by itself, made in every row. If a refused write were applied in
    // part, this acceptance code would show up in the record read back.
    written.Can0.AccCode = 0x12345678;
    // Outlives the branch below, so the port is still taken when the second write arrives.
    QUdpSocket holder;
    const QString stays = QStringLiteral("; CAN0 stays at port %1").arg(gateway.DevicePort());
    QString says;
    if (fault == QLatin1String("config port")) {
        written.DevUdpPort = quint16(gateway.ConfigPort() - 1);
        says = QStringLiteral("device port %1 leaves no room for CAN0 and CAN1 beside configuration port %2")
                   .arg(written.DevUdpPort).arg(gateway.ConfigPort()) + stays;
    } else if (fault == QLatin1String("65535")) {
        written.DevUdpPort = 65535;
        says = QStringLiteral("device port 65535 leaves no room for CAN0 and CAN1 beside configuration port %1")
                   .arg(gateway.ConfigPort()) + stays;
    } else if (fault == QLatin1String("taken")) {
        written.DevUdpPort = testsupport::FreePortPair();
        QVERIFY(holder.bind(QHostAddress::LocalHost, written.DevUdpPort + 1));
        // Stops at the port number, unlike the two texts above, so whatever reason follows it is
        // left open. The clause about the port CAN0 stays at is checked separately for this row.
        says = QStringLiteral("cannot bind 127.0.0.1:%1 for CAN1").arg(written.DevUdpPort + 1);
    } else {
        written.HostUdpPort = 0;
        says = QStringLiteral("host port 0 is no port to send CAN traffic to");
    }
    for (int write = 1; write <= 2; ++write) {
        QVERIFY(host.Send(protocol::WriteDatagram(written), gateway.ConfigPort()));
        QVERIFY(host.Send(protocol::ReadRequest(), gateway.ConfigPort()));
        // Each round adds one reply, so the wanted number equals the round. Waiting here keeps the
        // second write from being sent before the first has been dealt with.
        QTRY_COMPARE(host.Arrivals().size(), write);
        // Cuts off the MAC address that follows the record.
        QCOMPARE(host.Arrivals().last().data.left(44), stored);
    }
    const QString warning = QStringLiteral("warning: configuration write refused, the stored one stays: ") + says;
    QCOMPARE(gateway.ErrorOutput().count(warning), 2);
    // In the host port row the write leaves the device port as it was, so no clause about it is
    // asked for. In the others the line break ties the clause to the end of the warning.
    if (fault != QLatin1String("host port 0"))
        QVERIFY2(gateway.ErrorOutput().count(stays + '\n') == 2, qPrintable(gateway.ErrorOutput()));
    QFile state(gateway.StatePath());
    QVERIFY(state.open(QIODevice::ReadOnly));
    QCOMPARE(state.readAll(), stored);
    // Still at its ports, and still sending to the host.
    QVERIFY(host.Send(Std(0x123), gateway.DevicePort()));
    QTRY_COMPARE(host.RecordsFrom(gateway.DevicePort() + 1).size(), 1);
    const QString counters = gateway.Counters();
    // A refused write still counts as a write: two were sent, so both counters stand at 2.
    QCOMPARE(Count(counters, "configuration:", "writes"), 2);
    QCOMPARE(Count(counters, "configuration:", "refused"), 2);
}

void TestGatewayProcess::recordSurvivesARestart()
{
    GatewayProcess gateway;
    QVERIFY(gateway.Start());
    UdpPeer host;
    protocol::TGatewayConfig written = RecordSendingTo(host.Port());
    // Keeps the port the gateway already has, so that this write changes settings without moving
    // it.
    written.DevUdpPort = gateway.DevicePort();
    written.Can1.AccCode = 0xC6D78880;
    written.Can1.SelfTxRx = 1;
    QVERIFY(host.Send(protocol::WriteDatagram(written), gateway.ConfigPort()));
    // A write is not followed by a read here, so the counter is what tells that it was carried
    // out. Stopping at once could end the process before it had taken the datagram.
    QTRY_COMPARE(Count(gateway.Counters(), "configuration:", "writes"), 1);
    QCOMPARE(gateway.Stop(), 0);
    QFile state(gateway.StatePath());
    QVERIFY(state.open(QIODevice::ReadOnly));
    const protocol::TGatewayConfig::Bytes bytes = written.ToBytes();
    QCOMPARE(state.readAll(), QByteArray(reinterpret_cast<const char *>(bytes.data()), 44));
    state.close();

    // A new process on the same state path: nothing of the write is left but the file, so the
    // reply below has to come from there.
    QVERIFY(gateway.Start());
    QVERIFY(host.Send(protocol::ReadRequest(), gateway.ConfigPort()));
    QTRY_COMPARE(host.Arrivals().size(), 1);
    QCOMPARE(host.Arrivals()[0].data.left(44), QByteArray(reinterpret_cast<const char *>(bytes.data()), 44));
}

void TestGatewayProcess::malformedDatagramsAreDropped()
{
    UdpPeer host;
    GatewayProcess gateway(RecordSendingTo(host.Port()));
    QVERIFY(gateway.Start());
    // A record takes 13 bytes. Sizes 12, 14 and 25 are no multiple of that; 13013 and 65507 are,
    // but hold 1001 and 5039 records, more than a datagram may carry. 65507 is also the largest
    // UDP payload over IPv4.
    const QList<int> sizes{0, 1, 12, 14, 25, 13013, 65507};
    for (int size : sizes) {
        QVERIFY(host.Send(QByteArray(size, '\xCC'), gateway.ConfigPort()));
        // Filled with 0x08, 13 bytes would read as a standard data frame of eight bytes, so it is
        // the size of the datagram that gets it dropped.
        QVERIFY(host.Send(QByteArray(size, '\x08'), gateway.DevicePort()));
    }
    QVERIFY(host.Send(QByteArray::fromHex("CCDD00"), gateway.ConfigPort()));
    QVERIFY(host.Send(QByteArray::fromHex("AABB"), gateway.ConfigPort()));
    // Still answering, and nothing reached a bus.
    QVERIFY(host.Send(protocol::ReadRequest(), gateway.ConfigPort()));
    QVERIFY(host.Send(Std(0x7FF), gateway.DevicePort()));
    QTRY_COMPARE(host.RecordsFrom(gateway.DevicePort() + 1).size(), 1);
    // The reply to the read request and the one record from CAN1.
    QTRY_COMPARE(host.Arrivals().size(), 2);
    const QString counters = gateway.Counters();
    QCOMPARE(Count(counters, "CAN0 from host:", "malformed dropped"), sizes.size());
    QCOMPARE(Count(counters, "CAN0 from host:", "frames in"), 1);
    // The seven sizes plus the two short datagrams sent after the loop, nine in all.
    QCOMPARE(Count(counters, "configuration:", "malformed dropped"), sizes.size() + 2);
    QCOMPARE(gateway.Stop(), 0);
}

void TestGatewayProcess::loopCarriesFramesAcross_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("arrives");
    QTest::newRow("CAN0 to CAN1, std") << 0 << Std(0x123) << Std(0x123);
    // Sent into CAN1, at the port above the device port, to cover the opposite direction.
    QTest::newRow("CAN1 to CAN0, ext") << 1 << Record(1, 0, 0x18DAF110, QByteArray::fromHex("0102030405060708"))
                                       << Record(1, 0, 0x18DAF110, QByteArray::fromHex("0102030405060708"));
    // 0xFFFFFFFF cut down to its lowest 11 bits is 0x7FF.
    QTest::newRow("identifier bits above 11 do not cross") << 0 << Std(0xFFFFFFFF, {}) << Std(0x7FF, {});
    // In the expected record, 42 holds the remote flag and the length 2, 00000123 is the
    // identifier, and the eight data bytes are zero: AA BB is gone.
    QTest::newRow("remote frame keeps its length, not its bytes")
        << 0 << Record(0, 1, 0x123, QByteArray::fromHex("AABB"))
        << QByteArray::fromHex("42000001230000000000000000");
}

void TestGatewayProcess::loopCarriesFramesAcross()
{
    QFETCH(int, channel);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, arrives);
    UdpPeer host;
    GatewayProcess gateway(RecordSendingTo(host.Port()));
    QVERIFY(gateway.Start());
    // Two records in one datagram, so the gateway has to take the datagram apart and forward both.
    QVERIFY(host.Send(sent + sent, gateway.DevicePort() + channel));
    // Channel 0 gives the device port plus 1, channel 1 the device port itself.
    const quint16 otherPort = gateway.DevicePort() + 1 - channel;
    QTRY_COMPARE(host.RecordsFrom(otherPort).size(), 2);
    QCOMPARE(host.RecordsFrom(otherPort)[0].toHex(), arrives.toHex());
    // Self TX-RX is off: nothing comes back on the sending channel. An echo
    // would be due before a frame that crosses to it after them.
    const QByteArray marker = Std(0x7EE);
    QVERIFY(host.Send(marker, otherPort));
    const quint16 sendingPort = gateway.DevicePort() + channel;
    QTRY_VERIFY(host.RecordsFrom(sendingPort).contains(marker));
    // Compares the whole list, so a single echoed frame ahead of the marker would fail it.
    QCOMPARE(host.RecordsFrom(sendingPort), QList<QByteArray>{marker});
}

void TestGatewayProcess::receivingFilterDecides()
{
    UdpPeer host;
    protocol::TGatewayConfig record = RecordSendingTo(host.Port());
    // The identifier sits in the top 11 bits, 0x123 << 21 = 0x24600000, and the next bit is the
    // remote flag. Set mask bits are ignored, so 0x000FFFFF leaves the top 12 bits to be compared,
    // the remote flag among them.
    record.Can1.AccCode = 0x24600000; // standard 0x123 data frames
    record.Can1.AccMask = 0x000FFFFF;
    GatewayProcess gateway(record);
    QVERIFY(gateway.Start());
    const quint16 can0 = gateway.DevicePort();
    // Against the top 12 bits 0x246, standard 0x124 gives 0x248 and remote 0x123 gives 0x247, so
    // both are filtered out. The extended identifier is aligned three bits up, 0x048C0001 << 3 =
    // 0x24600008, which begins with 0x246 and passes although the filter was written for a
    // standard frame.
    QVERIFY(host.Send(Std(0x124) + Record(0, 1, 0x123, {}) + Std(0x123) + Record(1, 0, 0x048C0001, {}), can0));
    QTRY_COMPARE(host.RecordsFrom(can0 + 1).size(), 2);
    QCOMPARE(host.RecordsFrom(can0 + 1)[0], Std(0x123));
    QCOMPARE(host.RecordsFrom(can0 + 1)[1], Record(1, 0, 0x048C0001, {}));
    QCOMPARE(Count(gateway.Counters(), "CAN1 from bus:", "filtered out"), 2);
}

void TestGatewayProcess::selfTxRx_data()
{
    QTest::addColumn<int>("selfTxRx");
    QTest::addColumn<quint32>("accCode");
    QTest::addColumn<quint32>("accMask");
    QTest::addColumn<bool>("comesBack");
    QTest::newRow("on, filter open") << 1 << 0x00000000u << 0xFFFFFFFFu << true;
    QTest::newRow("any non-zero byte is on") << 0x80 << 0x00000000u << 0xFFFFFFFFu << true;
    // 0x7FF << 21 = 0xFFE00000, and the mask leaves just the 11 identifier bits to be compared.
    // The echo has to pass the filter of the channel that sent it, which the next row shows from
    // the other side.
    QTest::newRow("on, filter set for 0x7FF") << 1 << 0xFFE00000u << 0x001FFFFFu << true;
    QTest::newRow("on, filter set for 0x123") << 1 << 0x24600000u << 0x001FFFFFu << false;
    QTest::newRow("off") << 0 << 0x00000000u << 0xFFFFFFFFu << false;
}

void TestGatewayProcess::selfTxRx()
{
    QFETCH(int, selfTxRx);
    QFETCH(quint32, accCode);
    QFETCH(quint32, accMask);
    QFETCH(bool, comesBack);
    UdpPeer host;
    protocol::TGatewayConfig record = RecordSendingTo(host.Port());
    record.Can0.SelfTxRx = std::uint8_t(selfTxRx);
    record.Can0.AccCode = accCode;
    record.Can0.AccMask = accMask;
    GatewayProcess gateway(record);
    QVERIFY(gateway.Start());
    const quint16 can0 = gateway.DevicePort();
    QVERIFY(host.Send(Std(0x7FF), can0));
    // The frame crosses to CAN1 in any case; once it has, its echo is due too.
    QTRY_COMPARE(host.RecordsFrom(can0 + 1).size(), 1);
    QTRY_COMPARE(host.RecordsFrom(can0).size(), comesBack ? 1 : 0);
    if (comesBack)
        QCOMPARE(host.RecordsFrom(can0)[0], Std(0x7FF));
    // An echo that the filter turns away is not counted as self-received, so the counter must
    // agree with what reached the host.
    QCOMPARE(Count(gateway.Counters(), "CAN0 from bus:", "self-received"), comesBack ? 1 : 0);
}

// One datagram of a thousand frames at 125 kbit/s: the transmit queue takes
// what it holds, the rest is counted, and all that was taken crosses.
void TestGatewayProcess::saturatedLoopCountsOverflow()
{
    UdpPeer host;
    protocol::TGatewayConfig record = RecordSendingTo(host.Port());
    record.Can0.Btr0 = 0x03;
    record.Can0.Btr1 = 0x1C;
    GatewayProcess gateway(record);
    QVERIFY(gateway.Start({"--batch", "1000"}));
    QByteArray burst;
    // Identifiers 0 to 999 fit into 11 bits, so they cross unaltered and serve as sequence numbers
    // below.
    for (int i = 0; i < 1000; ++i)
        burst += Std(quint32(i), QByteArray::fromHex("0102030405060708"));
    QVERIFY(host.Send(burst, gateway.DevicePort()));
    // Waits until the whole datagram has been accounted for; taken and dropped add up to 1000 only
    // from then on.
    QTRY_VERIFY(Count(gateway.Counters(), "CAN0 from host:", "frames in") == 1000);
    const QString counters = gateway.Counters();
    const qint64 toBus = Count(counters, "CAN0 from host:", "taken");
    const qint64 dropped = Count(counters, "CAN0 from host:", "dropped (transmit");
    QCOMPARE(toBus + dropped, 1000);
    QVERIFY2(dropped > 0, qPrintable(counters));
    // An eight-byte frame needs roughly 0.9 ms or more at 125 kbit/s, so a long queue drains
    // slowly. The time limit is set well above the default of the QTRY macros.
    QTRY_COMPARE_WITH_TIMEOUT(host.RecordsFrom(gateway.DevicePort() + 1).size(), toBus, 15000);
    // In the order sent: the first frames, one after the other.
    const QList<QByteArray> crossed = host.RecordsFrom(gateway.DevicePort() + 1);
    for (int i = 0; i < crossed.size(); ++i)
        QCOMPARE(crossed[i], Std(quint32(i), QByteArray::fromHex("0102030405060708")));
}

void TestGatewayProcess::deliversToLoopbackWhateverTheHostIp()
{
    UdpPeer host;
    protocol::TGatewayConfig record = RecordSendingTo(host.Port());
    // This address shows up in the gateway's output, but the records still have to arrive at the
    // peer on loopback; of the host settings, the port is what steers them.
    record.HostIP = {10, 1, 2, 3};
    GatewayProcess gateway(record);
    QVERIFY(gateway.Start());
    QVERIFY(host.Send(Std(0x100), gateway.DevicePort()));
    QTRY_COMPARE(host.RecordsFrom(gateway.DevicePort() + 1).size(), 1);
    QCOMPARE(host.Arrivals()[0].from, QHostAddress(QHostAddress::LocalHost));
    QVERIFY(gateway.ErrorOutput().contains("host 10.1.2.3:"));
    QCOMPARE(Count(gateway.Counters(), "CAN1 to host:", "send errors"), 0);
}

void TestGatewayProcess::generatorStopsByItself()
{
    UdpPeer host;
    GatewayProcess gateway(RecordSendingTo(host.Port()));
    // A node on bus 1 with a counting identifier. CAN1 hears it and reports to the host, so the
    // records come from the port above the device port.
    QVERIFY(gateway.Start({"--generate", "1:500:i", "--generate-count", "20"}));
    QTRY_VERIFY(gateway.ErrorOutput().contains("generator done"));
    QTRY_COMPARE(host.RecordsFrom(gateway.DevicePort() + 1).size(), 20);
    const QList<QByteArray> records = host.RecordsFrom(gateway.DevicePort() + 1);
    // The identifier and the last data byte count together: the sixth frame has identifier 5 and
    // data ending in 05.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(records[i], Std(quint32(i), QByteArray::fromHex("00000000000000") + char(i)));
    // Frames generated on bus 1 do not cross over to CAN0.
    QVERIFY(host.RecordsFrom(gateway.DevicePort()).isEmpty());
    QVERIFY(gateway.Counters().contains("generated: 20 sent, 0 dropped"));
}

// Two --generate are two nodes, one on each bus here, each sending its own
// frames until its count.
void TestGatewayProcess::everyGeneratorSends()
{
    UdpPeer host;
    GatewayProcess gateway(RecordSendingTo(host.Port()));
    // The count holds for each generator by itself: ten frames on either bus, not ten shared
    // between them.
    QVERIFY(gateway.Start({"--generate", "0:500:i", "--generate", "1:500:7AB", "--generate-count", "10"}));
    QTRY_COMPARE(gateway.ErrorOutput().count("generator done"), 2);
    QTRY_COMPARE(host.RecordsFrom(gateway.DevicePort()).size(), 10);
    QTRY_COMPARE(host.RecordsFrom(gateway.DevicePort() + 1).size(), 10);
    const QList<QByteArray> can0 = host.RecordsFrom(gateway.DevicePort());
    const QList<QByteArray> can1 = host.RecordsFrom(gateway.DevicePort() + 1);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(can0[i], Std(quint32(i), QByteArray::fromHex("00000000000000") + char(i)));
        QCOMPARE(can1[i], Std(0x7AB, QByteArray::fromHex("00000000000000") + char(i)));
    }
    // The line gives one generator's own total; a sum over both would read 20.
    QVERIFY(gateway.Counters().contains("generated: 10 sent, 0 dropped"));
}

void TestGatewayProcess::verboseLinesInCandumpStyle()
{
    UdpPeer host;
    protocol::TGatewayConfig record = RecordSendingTo(host.Port());
    record.Can1.AccCode = 0x24600000;
    record.Can1.AccMask = 0x001FFFFF;
    GatewayProcess gateway(record);
    QVERIFY(gateway.Start({"-v"}));
    QVERIFY(host.Send(Std(0x123) + Std(0x7FF, {}), gateway.DevicePort()));
    // This belongs to the second frame of the datagram, so the lines of the first are expected to
    // be out by now. The frame has no data, hence nothing between the hash and the verdict.
    QTRY_VERIFY(gateway.ErrorOutput().contains("can1 7FF# RX-filtered"));
    const QString output = gateway.ErrorOutput();
    // The line breaks at both ends pin down a whole line: seconds with six decimals, the channel,
    // the frame and its direction.
    QVERIFY(output.contains(QRegularExpression("\\n\\(\\d+\\.\\d{6}\\) can0 123#1122 TX\\n")));
    QVERIFY(output.contains(QRegularExpression("\\n\\(\\d+\\.\\d{6}\\) can1 123#1122 RX\\n")));
}

void TestGatewayProcess::signalsStopCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestGatewayProcess::signalsStopCleanly()
{
    QFETCH(int, signal);
    UdpPeer host;
    GatewayProcess gateway(RecordSendingTo(host.Port()));
    QVERIFY(gateway.Start());
    QVERIFY(host.Send(Std(0x1), gateway.DevicePort()));
    // Lets the frame cross before the signal, so that the final counters have something to show.
    QTRY_COMPARE(host.Arrivals().size(), 1);
    QVERIFY(gateway.Signal(signal));
    QVERIFY(gateway.Process().waitForFinished(10000));
    // QProcess reports a process ended by a signal's default action as crashed, so a normal exit
    // shows that the gateway handled the signal.
    QCOMPARE(gateway.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(gateway.Process().exitCode(), 0);
    const QString output = gateway.ErrorOutput();
    QVERIFY(output.contains("stopped; counters:"));
    // Read from the output left behind, as the process is gone and can no longer be asked for its
    // counters.
    QCOMPARE(Count(output, "CAN1 to host:", "frames in"), 1);
}

void TestGatewayProcess::signalledAsSoonAsItListens_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGUSR1 reports") << int(SIGUSR1);
    QTest::newRow("SIGTERM stops") << int(SIGTERM);
}

// Whoever starts the gateway may signal it the moment it says it listens;
// the signal must be handled, not end it by its default action. Several
// starts, since the moment is short.
void TestGatewayProcess::signalledAsSoonAsItListens()
{
    QFETCH(int, signal);
    for (int start = 0; start < 20; ++start) {
        GatewayProcess gateway;
        QVERIFY(gateway.Start());
        if (signal == SIGUSR1) {
            QVERIFY2(gateway.Counters().contains("configuration:"), qPrintable(gateway.ErrorOutput()));
            // The default action of SIGUSR1 ends a process, so one that still runs has handled it.
            QCOMPARE(gateway.Process().state(), QProcess::Running);
        } else {
            QCOMPARE(gateway.Stop(), 0);
        }
    }
}

// The guiless main provides a QCoreApplication, which the sockets and processes need. The moc file
// is included below it because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGatewayProcess)
#include "tst_gatewayprocess.moc"
