// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressRange.h"
#include "Exceptions.h"

#include <QTest>

// The ranges scan reads, and those it refuses before it sends anything.
class TestAddressRange : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void refused_data();
    void refused();
};

void TestAddressRange::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::newRow("/24 without network and broadcast") << "192.168.0.0/24" << 0xC0A80001u << 0xC0A800FEu;
    QTest::newRow("/24 from a host's address") << "192.168.0.77/24" << 0xC0A80001u << 0xC0A800FEu;
    QTest::newRow("/30") << "10.1.2.4/30" << 0x0A010205u << 0x0A010206u;
    QTest::newRow("/31 both") << "10.1.2.4/31" << 0x0A010204u << 0x0A010205u;
    QTest::newRow("/32 the one") << "10.1.2.4/32" << 0x0A010204u << 0x0A010204u;
    QTest::newRow("last number") << "192.168.0.100-120" << 0xC0A80064u << 0xC0A80078u;
    QTest::newRow("to itself") << "192.168.0.100-100" << 0xC0A80064u << 0xC0A80064u;
    QTest::newRow("whole address after -") << "192.168.0.250-192.168.1.3" << 0xC0A800FAu << 0xC0A80103u;
    QTest::newRow("one address") << "127.0.0.2" << 0x7F000002u << 0x7F000002u;
    QTest::newRow("below multicast") << "223.255.255.255" << 0xDFFFFFFFu << 0xDFFFFFFFu;
    QTest::newRow("above multicast") << "240.0.0.1" << 0xF0000001u << 0xF0000001u;
}

void TestAddressRange::read()
{
    QFETCH(QString, text);
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    const platform::AddressRange range = platform::ReadAddressRange(text);
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
}

void TestAddressRange::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString form = QStringLiteral(" is no range of addresses: write ADDRESS/BITS (192.168.0.0/24), ADDRESS-LAST "
                                        "(192.168.0.100-120) or one IPv4 address");
    for (const char *text : {"", "192.168.0", "192.168.0.0/33", "192.168.0.0/", "192.168.0.0/-0", "192.168.0.0/x",
                             "192.168.0.100-99", "192.168.0.100-256", "192.168.0.100-", "192.168.0.100--1",
                             "192.168.0.100-0120", "192.168.0.100-192.168.0.99", "010.0.0.1", "1.2.3.4 "})
        QTest::newRow(text) << QString::fromLatin1(text) << QLatin1Char('\'') + QLatin1String(text) + QLatin1Char('\'') + form;
    const QString multicast = QStringLiteral(" holds multicast addresses (224.0.0.0 to 239.255.255.255), which are no "
                                             "gateway's address");
    QTest::newRow("multicast") << "224.0.0.1" << "'224.0.0.1'" + multicast;
    QTest::newRow("multicast's last") << "239.255.255.255" << "'239.255.255.255'" + multicast;
    QTest::newRow("into multicast") << "223.255.255.200-224.0.0.3" << "'223.255.255.200-224.0.0.3'" + multicast;
    QTest::newRow("over multicast") << "200.0.0.0-240.0.0.0" << "'200.0.0.0-240.0.0.0'" + multicast;
    QTest::newRow("0.0.0.0") << "0.0.0.0" << "'0.0.0.0' holds 0.0.0.0, which is no gateway's address";
    QTest::newRow("0.0.0.0/31") << "0.0.0.0/31" << "'0.0.0.0/31' holds 0.0.0.0, which is no gateway's address";
    QTest::newRow("broadcast") << "255.255.255.255"
                               << "'255.255.255.255' holds 255.255.255.255, the broadcast address: name gateways' "
                                  "own addresses";
    QTest::newRow("to broadcast") << "255.255.255.250-255"
                                  << "'255.255.255.250-255' holds 255.255.255.255, the broadcast address: name "
                                     "gateways' own addresses";
}

void TestAddressRange::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        platform::ReadAddressRange(text);
        QFAIL("read");
    } catch (const platform::UsageError &error) {
        QCOMPARE(error.Message, message);
    }
}

QTEST_APPLESS_MAIN(TestAddressRange)
#include "tst_addressrange.moc"
