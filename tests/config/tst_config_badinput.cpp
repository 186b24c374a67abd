// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "BadNumbers.h"
#include "Boxes.h"
#include "ConfigRecords.h"
#include "ConfiguratorWindow.h"
#include "TNMUDP.h"
#include "UdpPeer.h"

using testsupport::BadNumber;
using testsupport::ConfiguratorWindow;
using testsupport::UdpPeer;

// Each settings field against each class of text the conversion refuses, and
// each size of datagram from each kind of sender: the exact message, nothing
// sent, nothing changed.
class TestConfigBadInput : public QObject {
    Q_OBJECT
private slots:
    void fieldRefusesWrite_data();
    void fieldRefusesWrite();
    void replySizesAndSenders_data();
    void replySizesAndSenders();
};

void TestConfigBadInput::fieldRefusesWrite_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // what the message quotes
    QStringList decimal;
    for (int octet = 0; octet < 4; ++octet)
        decimal << QStringLiteral("EditHostIP%1").arg(octet);
    decimal << "EditHostUdpPort";
    for (int octet = 0; octet < 4; ++octet)
        decimal << QStringLiteral("EditDevIP%1").arg(octet);
    decimal << "EditDevUdpPort";
    QStringList hexadecimal;
    for (const char *can : {"Can0", "Can1"})
        for (const char *edit : {"EditAccCode", "EditAccMask", "EditTimer0", "EditTimer1"})
            hexadecimal << QString::fromLatin1(edit) + can;
    for (const QString &field : decimal)
        for (const BadNumber &bad : testsupport::BadDecimalTexts())
            QTest::addRow("%s, %s", qPrintable(field), bad.kind) << field << bad.text << bad.text;
    for (const QString &field : hexadecimal)
        for (const BadNumber &bad : testsupport::BadHexTexts())
            QTest::addRow("%s, %s", qPrintable(field), bad.kind)
                << field << bad.text << "0x" + bad.text;
}

void TestConfigBadInput::fieldRefusesWrite()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);
    UdpPeer gateway;
    ConfiguratorWindow window(gateway.Port());
    testsupport::BoxRecorder boxes;
    window.Click("ButtonConnect");
    QVERIFY(window.form.Connected());
    window.Edit(qPrintable(field))->setText(text);
    const QStringList before = window.State();
    window.Click("ButtonWrite");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, platform::ApplicationTitle());
    QCOMPARE(boxes.boxes[0].text, testsupport::ConversionMessage(named));
    QCOMPARE(boxes.boxes[0].icon, platform::BoxIcon::Error);
    QCOMPARE(window.State(), before);
    QVERIFY(window.form.Connected());
    QVERIFY(gateway.Settle());
    QVERIFY(gateway.Arrivals().isEmpty());
}

void TestConfigBadInput::replySizesAndSenders_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("shown");
    const int buffer = platform::TNMUDP::BufferSize;
    const struct {
        const char *name;
        int size;
    } sizes[] = {{"0 bytes", 0},          {"1 byte", 1},
                 {"12 bytes", 12},        {"14 bytes", 14},
                 {"44 bytes (no MAC)", 44}, {"49 bytes", 49},
                 {"50 bytes (a reply)", 50}, {"100 bytes (two replies)", 100},
                 {"the buffer", buffer},  {"the buffer and one", buffer + 1}};
    for (const auto &size : sizes)
        for (const char *sender : {"gateway", "another port", "another address"})
            QTest::addRow("%s from %s", size.name, sender)
                << size.size << sender
                << (QByteArray(sender) == "gateway" && size.size >= 50 && size.size <= buffer);
}

void TestConfigBadInput::replySizesAndSenders()
{
    QFETCH(int, size);
    QFETCH(QString, sender);
    QFETCH(bool, shown);
    UdpPeer gateway;
    UdpPeer other;
    ConfiguratorWindow window(gateway.Port());
    testsupport::BoxRecorder boxes;
    QStringList filled = window.State();
    filled.replaceInStrings("Panel0=", QStringLiteral("Panel0=FromIP:127.0.0.1:Port:%1:Bytes:%2")
                                           .arg(gateway.Port())
                                           .arg(size));
    filled.replaceInStrings("Panel1=", "Panel1=MAC Address:02-1A-2B-3C-4D-5E");
    window.Click("ButtonConnect");
    window.Click("ButtonClear");
    const QStringList before = window.State();

    QByteArray data = testsupport::ReplyBytes().left(size);
    data += QByteArray(size - data.size(), '\x5A');
    if (sender == "gateway") {
        QVERIFY(gateway.Send(data, window.HostPort()));
    } else if (sender == "another port") {
        QVERIFY(other.Send(data, window.HostPort()));
    } else {
        // The gateway's port, on another address.
        UdpPeer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")), gateway.Port());
        QVERIFY(elsewhere.IsBound());
        QVERIFY(elsewhere.Send(data, window.HostPort()));
    }
    // A datagram the window never takes, sent after it: once the endpoint
    // has presented that one, it has dealt with the first.
    QVERIFY(other.Send("marker", window.HostPort()));
    QTRY_COMPARE(window.datagramsSeen, size <= platform::TNMUDP::BufferSize ? 2 : 1);
    QCOMPARE(window.State(), shown ? filled : before);
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(TestConfigBadInput)
#include "tst_config_badinput.moc"
