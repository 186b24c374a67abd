// SPDX-License-Identifier: GPL-3.0-or-later
#include "Channels.h"

#include <QtTest>

// Which channel of a file each interface of a log is written on.
class LogChannelsTest : public QObject {
    Q_OBJECT

private slots:
    void interfacesTakeTheirChannels_data();
    void interfacesTakeTheirChannels();
    void everyChannelTaken();
};

void LogChannelsTest::interfacesTakeTheirChannels_data()
{
    QTest::addColumn<QStringList>("given");      // NAME=CHANNEL
    QTest::addColumn<QStringList>("interfaces"); // in the order they come
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("canN on N") << QStringList{} << QStringList{"can1", "can0", "can1"} << QList<int>{1, 0, 1}
                               << QStringList{};
    QTest::newRow("other names in the order they come")
        << QStringList{} << QStringList{"g0.101c0", "g0.101c1", "g0.102c0", "g0.101c0"} << QList<int>{0, 1, 2, 0}
        << QStringList{"g0.101c0=0", "g0.101c1=1", "g0.102c0=2"};
    QTest::newRow("a name before the canN whose channel it took")
        << QStringList{} << QStringList{"gw", "can0", "can00"} << QList<int>{0, 1, 2}
        << QStringList{"gw=0", "can0=1", "can00=2"};
    QTest::newRow("--map") << QStringList{"can1=0", "gw=5"} << QStringList{"can1", "can0", "gw", "other"}
                           << QList<int>{0, 1, 5, 2} << QStringList{"can0=1", "other=2"};
}

void LogChannelsTest::interfacesTakeTheirChannels()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, interfaces);
    QFETCH(QList<int>, channels);
    QFETCH(QStringList, chosen);
    std::vector<std::pair<std::string, int>> pairs;
    for (const QString &pair : given)
        pairs.emplace_back(pair.section('=', 0, 0).toStdString(), pair.section('=', 1).toInt());
    logs::ChannelMap map(pairs);
    QList<int> got;
    for (const QString &interface : interfaces)
        got << map.FileChannel(interface.toStdString()).value_or(-1);
    QCOMPARE(got, channels);
    QStringList told;
    for (const auto &[name, channel] : map.Chosen())
        told << QString::fromStdString(name) + '=' + QString::number(channel);
    QCOMPARE(told, chosen);
}

void LogChannelsTest::everyChannelTaken()
{
    logs::ChannelMap map;
    for (int i = 0; i < logs::MaxChannels; ++i)
        QCOMPARE(map.FileChannel("n" + std::to_string(i)).value_or(-1), i);
    QVERIFY(!map.FileChannel("one more"));
    QCOMPARE(map.FileChannel("n7").value_or(-1), 7);
    QCOMPARE(logs::ChannelInterface(255), std::string_view("can255"));
}

QTEST_GUILESS_MAIN(LogChannelsTest)
#include "tst_logchannels.moc"
