#include "GatewayChannel.h"

#include <QTest>

class TestGatewayChannel : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TestGatewayChannel::accepted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<int>("devicePort");
    QTest::addColumn<int>("channel");
    QTest::newRow("default port, can0") << "192.168.0.101/can0" << "192.168.0.101:4000/can0" << 4000 << 0;
    QTest::newRow("default port, can1") << "127.0.0.1/can1" << "127.0.0.1:4000/can1" << 4000 << 1;
    QTest::newRow("port given") << "127.0.0.1:4100/can1" << "127.0.0.1:4100/can1" << 4100 << 1;
    QTest::newRow("lowest port") << "10.0.0.1:1/can0" << "10.0.0.1:1/can0" << 1 << 0;
    QTest::newRow("highest port: CAN1 at 65535") << "10.0.0.1:65534/can0" << "10.0.0.1:65534/can0" << 65534 << 0;
}

void TestGatewayChannel::accepted()
{
    QFETCH(QString, name);
    QFETCH(QString, canonical);
    QFETCH(int, devicePort);
    QFETCH(int, channel);
    QString error;
    const std::optional<canbus::GatewayChannel> parsed = canbus::ParseGatewayChannel(name, &error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->Name(), canonical);
    QCOMPARE(int(parsed->devicePort), devicePort);
    QCOMPARE(parsed->channel, channel);
}

void TestGatewayChannel::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("no channel") << "192.168.0.101";
    QTest::newRow("channel 2") << "192.168.0.101/can2";
    QTest::newRow("channel without can") << "192.168.0.101/0";
    QTest::newRow("upper case") << "192.168.0.101/CAN0";
    QTest::newRow("host name") << "gateway.local/can0";
    QTest::newRow("three octets") << "192.168.0/can0";
    QTest::newRow("octet beyond 255") << "192.168.0.256/can0";
    QTest::newRow("port 0") << "192.168.0.101:0/can0";
    QTest::newRow("port 65535 leaves no CAN1") << "192.168.0.101:65535/can0";
    QTest::newRow("port beyond 16 bits") << "192.168.0.101:70000/can0";
    QTest::newRow("empty port") << "192.168.0.101:/can0";
    QTest::newRow("trailing text") << "192.168.0.101/can0x";
    QTest::newRow("blank") << " 192.168.0.101/can0";
}

void TestGatewayChannel::refused()
{
    QFETCH(QString, name);
    QString error;
    QVERIFY(!canbus::ParseGatewayChannel(name, &error));
    QVERIFY2(error.contains(QLatin1Char('\'') + name + QLatin1Char('\'')), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("ADDRESS[:DEVICE_PORT]/can0")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestGatewayChannel)
#include "tst_gatewaychannel.moc"
