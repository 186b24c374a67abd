// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueText.h"

#include <QTest>
#include <QtEndian>

using namespace std::chrono_literals;

// The readers of the values people type, each a table of what it takes and
// what it turns away.
class TestValueText : public QObject {
    Q_OBJECT
private slots:
    void ipv4_data();
    void ipv4();
    void port_data();
    void port();
    void mac_data();
    void mac();
    void canDevice_data();
    void canDevice();
    void size_data();
    void size();
    void duration_data();
    void duration();
};

void TestValueText::ipv4_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<quint32>("address"); // host byte order
    QTest::newRow("loopback") << "127.0.0.1" << true << 0x7F000001u;
    QTest::newRow("zeros") << "0.0.0.0" << true << 0u;
    QTest::newRow("all ones") << "255.255.255.255" << true << 0xFFFFFFFFu;
    QTest::newRow("a 0 octet") << "10.0.0.1" << true << 0x0A000001u;
    QTest::newRow("leading zero: octal to some, decimal to others") << "010.0.0.1" << false << 0u;
    QTest::newRow("leading zero in the last octet") << "10.0.0.01" << false << 0u;
    QTest::newRow("octet beyond 255") << "10.0.0.256" << false << 0u;
    QTest::newRow("three octets") << "10.0.1" << false << 0u;
    QTest::newRow("five octets") << "10.0.0.1.1" << false << 0u;
    QTest::newRow("empty octet") << "10..0.1" << false << 0u;
    QTest::newRow("sign") << "10.0.0.+1" << false << 0u;
    QTest::newRow("blank") << " 10.0.0.1" << false << 0u;
    QTest::newRow("name") << "localhost" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("digits beyond 64 bits") << "99999999999999999999.0.0.1" << false << 0u;
}

void TestValueText::ipv4()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(quint32, address);
    const std::optional<std::uint32_t> read = platform::ParseIpv4(text);
    QCOMPARE(bool(read), taken);
    if (taken)
        QCOMPARE(qFromBigEndian(*read), address);
}

void TestValueText::port_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("port"); // 0: refused
    QTest::newRow("1") << "1" << 65535 << 1;
    QTest::newRow("65535") << "65535" << 65535 << 65535;
    QTest::newRow("0") << "0" << 65535 << 0;
    QTest::newRow("65536") << "65536" << 65535 << 0;
    QTest::newRow("beyond the highest asked for") << "65535" << 65534 << 0;
    QTest::newRow("the highest asked for") << "65534" << 65534 << 65534;
    QTest::newRow("sign") << "+80" << 65535 << 0;
    QTest::newRow("hex") << "0x10" << 65535 << 0;
    QTest::newRow("negative") << "-1" << 65535 << 0;
    QTest::newRow("empty") << "" << 65535 << 0;
}

void TestValueText::port()
{
    QFETCH(QString, text);
    QFETCH(int, highest);
    QFETCH(int, port);
    const std::optional<std::uint16_t> read = platform::ParsePort(text, std::uint16_t(highest));
    QCOMPARE(read ? int(*read) : 0, port);
}

void TestValueText::mac_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // empty: refused
    QTest::newRow("colons") << "02:43:56:47:57:01" << QByteArray::fromHex("024356475701");
    QTest::newRow("dashes, lower case") << "0a-0b-0c-0d-0e-ff" << QByteArray::fromHex("0A0B0C0D0EFF");
    QTest::newRow("mixed separators") << "02:43-56:47:57:01" << QByteArray();
    QTest::newRow("five bytes") << "02:43:56:47:57" << QByteArray();
    QTest::newRow("seven bytes") << "02:43:56:47:57:01:02" << QByteArray();
    QTest::newRow("a byte of one digit") << "2:43:56:47:57:01:0" << QByteArray();
    QTest::newRow("not hex") << "02:43:56:47:57:0G" << QByteArray();
    QTest::newRow("no separators") << "024356475701" << QByteArray();
}

void TestValueText::mac()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::optional<platform::MacAddress> read = platform::ParseMac(text);
    QCOMPARE(bool(read), !bytes.isEmpty());
    if (read)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(read->data()), 6), bytes);
}

void TestValueText::canDevice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plugin"); // empty: refused
    QTest::addColumn<QString>("interface");
    QTest::newRow("socketcan") << "socketcan:vcan0" << "socketcan" << "vcan0";
    QTest::newRow("interface with a colon") << "ferrix:127.0.0.1:4000/can0" << "ferrix" << "127.0.0.1:4000/can0";
    QTest::newRow("no colon") << "vcan0" << "" << "";
    QTest::newRow("no plugin") << ":can0" << "" << "";
    QTest::newRow("no interface") << "socketcan:" << "" << "";
}

void TestValueText::canDevice()
{
    QFETCH(QString, text);
    QFETCH(QString, plugin);
    QFETCH(QString, interface);
    const std::optional<platform::CanDeviceName> read = platform::ParseCanDevice(text);
    QCOMPARE(bool(read), !plugin.isEmpty());
    if (read) {
        QCOMPARE(read->plugin, plugin);
        QCOMPARE(read->interface, interface);
    }
}

void TestValueText::size_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<quint64>("bytes");
    QTest::newRow("bytes") << "4096" << true << quint64(4096);
    QTest::newRow("0") << "0" << true << quint64(0);
    QTest::newRow("K") << "64K" << true << quint64(64) * 1024;
    QTest::newRow("k") << "64k" << true << quint64(64) * 1024;
    QTest::newRow("M") << "100M" << true << (quint64(100) << 20);
    QTest::newRow("G") << "2G" << true << (quint64(2) << 30);
    QTest::newRow("T") << "1T" << true << (quint64(1) << 40);
    QTest::newRow("the largest") << "18446744073709551615" << true << quint64(18446744073709551615ull);
    QTest::newRow("beyond 64 bits") << "18446744073709551616" << false << quint64(0);
    QTest::newRow("T beyond 64 bits") << "16777216T" << false << quint64(0);
    QTest::newRow("unknown unit") << "5X" << false << quint64(0);
    QTest::newRow("unit alone") << "M" << false << quint64(0);
    QTest::newRow("two units") << "1KM" << false << quint64(0);
    QTest::newRow("fraction") << "1.5M" << false << quint64(0);
    QTest::newRow("negative") << "-1" << false << quint64(0);
    QTest::newRow("blank before the unit") << "100 M" << false << quint64(0);
}

void TestValueText::size()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(quint64, bytes);
    const std::optional<std::uint64_t> read = platform::ParseSize(text);
    QCOMPARE(bool(read), taken);
    if (taken)
        QCOMPARE(quint64(*read), bytes);
}

void TestValueText::duration_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("ms") << "500ms" << true << qint64(500);
    QTest::newRow("s") << "30s" << true << qint64(30000);
    QTest::newRow("m") << "10m" << true << qint64(600000);
    QTest::newRow("h") << "1h" << true << qint64(3600000);
    QTest::newRow("d") << "2d" << true << qint64(2 * 86400000LL);
    QTest::newRow("0s") << "0s" << true << qint64(0);
    QTest::newRow("no unit: seconds or milliseconds?") << "30" << false << qint64(0);
    QTest::newRow("M is a size") << "1M" << false << qint64(0);
    QTest::newRow("upper case") << "1H" << false << qint64(0);
    QTest::newRow("unknown unit") << "1w" << false << qint64(0);
    QTest::newRow("fraction") << "1.5h" << false << qint64(0);
    QTest::newRow("negative") << "-1s" << false << qint64(0);
    QTest::newRow("beyond the count") << "9223372036854775807d" << false << qint64(0);
}

void TestValueText::duration()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(qint64, ms);
    const std::optional<std::chrono::milliseconds> read = platform::ParseDuration(text);
    QCOMPARE(bool(read), taken);
    if (taken)
        QCOMPARE(qint64(read->count()), ms);
}

QTEST_GUILESS_MAIN(TestValueText)
#include "tst_valuetext.moc"
