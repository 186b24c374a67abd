/*
 * Checks the gateway's side of the configuration protocol and the file that keeps its settings.
 * ParseConfigCommand sorts a datagram into read, write or malformed, and a write brings the record
 * along; ConfigReply builds the answer to a read. SaveState and LoadState carry the same 44-byte
 * record through a file. Records are compared through ToBytes, so a difference in any stored byte
 * fails the test.
 */
#include "ConfigDatagrams.h"
#include "ConfigService.h"
#include "StateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using emulator::ConfigCommand;

namespace {

// A record whose two ports and CAN1 fields all differ from the defaults, while CAN0 keeps them.
// Lost values and swapped channels therefore both show up in a comparison.
config::TGatewayConfig Sample()
{
    config::TGatewayConfig record = config::DefaultConfig();
    record.HostUdpPort = 4900;
    record.DevUdpPort = 5000;
    record.Can1.AccCode = 0xC6D78880;
    record.Can1.AccMask = 0x00000007;
    record.Can1.FilterMode = 1;
    record.Can1.Btr0 = 0x03;
    record.Can1.Btr1 = 0x1C;
    record.Can1.SelfTxRx = 1;
    return record;
}

} // namespace

class TestConfigService : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void writeCarriesTheRecord();
    void replyIsRecordThenMac();
    void stateKeepsTheRecord();
    void missingStateIsTheDefaults();
    void brokenStateIsRefused_data();
    void brokenStateIsRefused();
};

void TestConfigService::commands_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("kind");
    // 46 bytes: the marker AA BB and the 44 of the record. The rows below cut it, lengthen it or
    // swap its marker.
    const QByteArray write = config::WriteDatagram(config::DefaultConfig());
    // The length is given because a byte array made from a bare C string stops at the first zero
    // byte, which would cut the row "CC DD and more" down to a valid read.
    QTest::newRow("CC DD") << QByteArray("\xCC\xDD", 2) << int(ConfigCommand::Read);
    QTest::newRow("AA BB and 44 bytes") << write << int(ConfigCommand::Write);
    QTest::newRow("empty") << QByteArray() << int(ConfigCommand::Malformed);
    QTest::newRow("CC alone") << QByteArray("\xCC", 1) << int(ConfigCommand::Malformed);
    QTest::newRow("CC DD and more") << QByteArray("\xCC\xDD\x00", 3) << int(ConfigCommand::Malformed);
    QTest::newRow("DD CC") << QByteArray("\xDD\xCC", 2) << int(ConfigCommand::Malformed);
    // The length must match exactly: 45 and 47 bytes are refused just as a wrong marker is, so no
    // part of a record is ever taken.
    QTest::newRow("write one byte short") << write.left(45) << int(ConfigCommand::Malformed);
    QTest::newRow("write one byte long") << write + '\0' << int(ConfigCommand::Malformed);
    QTest::newRow("write marker alone") << QByteArray("\xAA\xBB", 2) << int(ConfigCommand::Malformed);
    QTest::newRow("BB AA and 44 bytes") << QByteArray("\xBB\xAA", 2) + write.mid(2) << int(ConfigCommand::Malformed);
    // 65507 bytes is the largest UDP payload over IPv4: 65535 less 20 for the IP header and 8 for
    // the UDP header.
    QTest::newRow("64 KiB") << QByteArray(65507, '\xCC') << int(ConfigCommand::Malformed);
}

void TestConfigService::commands()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, kind);
    QCOMPARE(int(emulator::ParseConfigCommand(datagram).kind), kind);
}

void TestConfigService::writeCarriesTheRecord()
{
    // Sample is used because a parser that gave back the defaults would pass with the default
    // record.
    const ConfigCommand command = emulator::ParseConfigCommand(config::WriteDatagram(Sample()));
    QCOMPARE(command.record.ToBytes(), Sample().ToBytes());
}

void TestConfigService::replyIsRecordThenMac()
{
    const QByteArray reply = emulator::ConfigReply(config::DefaultConfig(), {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    // 44 record bytes and six of the MAC address make 50. Ports go high byte first: 12 C0 is 4800
    // and 0F A0 is 4000.
    QCOMPARE(reply.toHex(' ').toUpper(),
             QByteArray("C0 A8 00 37 12 C0 C0 A8 00 65 FF FF FF 00 C0 A8 00 01 0F A0 "
                        "00 00 00 00 FF FF FF FF 00 00 14 00 00 00 00 00 FF FF FF FF 00 00 14 00 "
                        "02 1A 2B 3C 4D 5E"));
    // The configurator's own parser must accept the reply, so both ends agree on the layout.
    const auto parsed = config::ParseReply(reply.constData(), int(reply.size()));
    QVERIFY(parsed);
    QCOMPARE(parsed->Config.ToBytes(), config::DefaultConfig().ToBytes());
}

void TestConfigService::stateKeepsTheRecord()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gateway.state"));
    QString error;
    // Saved first so that the second save has to replace an existing file, not just create one.
    QVERIFY(emulator::SaveState(path, config::DefaultConfig(), &error));
    QVERIFY2(emulator::SaveState(path, Sample(), &error), qPrintable(error));
    const auto loaded = emulator::LoadState(path, &error);
    QVERIFY2(loaded, qPrintable(error));
    QCOMPARE(loaded->ToBytes(), Sample().ToBytes());
    // Nothing but the record is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("gateway.state")});
}

void TestConfigService::missingStateIsTheDefaults()
{
    QTemporaryDir dir;
    QString error;
    const auto loaded = emulator::LoadState(dir.filePath(QStringLiteral("none")), &error);
    // A missing file counts as a first start and loads successfully; only a file that is there but
    // has the wrong size is an error.
    QVERIFY(loaded);
    QCOMPARE(loaded->ToBytes(), config::DefaultConfig().ToBytes());
}

void TestConfigService::brokenStateIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // One byte less and one more than the 44 of a record.
    QTest::newRow("43 bytes") << QByteArray(43, '\0');
    QTest::newRow("45 bytes") << QByteArray(45, '\0');
}

void TestConfigService::brokenStateIsRefused()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gateway.state"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out the buffered bytes, so LoadState sees the full length.
    file.close();
    QString error;
    QVERIFY(!emulator::LoadState(path, &error));
    // The message must let a user find the file and see what is wrong with it: its path and its
    // actual size.
    QVERIFY2(error.contains(path) && error.contains(QString::number(content.size())), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestConfigService)
#include "tst_configservice.moc"
