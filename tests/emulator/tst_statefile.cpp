// SPDX-License-Identifier: GPL-3.0-or-later
#include "StateFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

protocol::TGatewayConfig Sample()
{
    protocol::TGatewayConfig record = protocol::DefaultConfig();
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

class TestStateFile : public QObject {
    Q_OBJECT
private slots:
    void stateKeepsTheRecord();
    void missingStateIsTheDefaults();
    void brokenStateIsRefused_data();
    void brokenStateIsRefused();
};

void TestStateFile::stateKeepsTheRecord()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gateway.state"));
    QVERIFY(emulator::SaveState(path, protocol::DefaultConfig()));
    const platform::Expected<void> saved = emulator::SaveState(path, Sample());
    QVERIFY2(saved, qPrintable(saved.Error()));
    const auto loaded = emulator::LoadState(path);
    QVERIFY2(loaded, qPrintable(loaded.Error()));
    QCOMPARE(loaded->ToBytes(), Sample().ToBytes());
    // Nothing but the record is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("gateway.state")});
}

void TestStateFile::missingStateIsTheDefaults()
{
    QTemporaryDir dir;
    const auto loaded = emulator::LoadState(dir.filePath(QStringLiteral("none")));
    QVERIFY(loaded);
    QCOMPARE(loaded->ToBytes(), protocol::DefaultConfig().ToBytes());
}

void TestStateFile::brokenStateIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("43 bytes") << QByteArray(43, '\0');
    QTest::newRow("45 bytes") << QByteArray(45, '\0');
}

void TestStateFile::brokenStateIsRefused()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gateway.state"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const auto loaded = emulator::LoadState(path);
    QVERIFY(!loaded);
    QVERIFY2(loaded.Error().contains(path) && loaded.Error().contains(QString::number(content.size())),
             qPrintable(loaded.Error()));
}

QTEST_GUILESS_MAIN(TestStateFile)
#include "tst_statefile.moc"
