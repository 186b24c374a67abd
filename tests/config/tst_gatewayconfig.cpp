// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayConfig.h"
#include "ConfigFields.h"
#include "ConfigRecords.h"
#include "Exceptions.h"
#include "MapFields.h"
#include "StatusLines.h"

#include <QTest>

using namespace config;
using namespace protocol;
using testsupport::RecordBytes;
using testsupport::RecordOf;

namespace {

// Checks the conversion between control texts and the gateway's record without a window. MapFields
// takes the place of the controls, with texts, list indexes and ticks kept by control name:
// BuildConfig() reads a record from it, ShowConfig() fills it from a record and ClearFields()
// blanks it. A fresh MapFields holds the defaults, so a test changes just the fields it is about.
// RecordBytes() and RecordOf() translate between record and bytes, which lets the tables name
// plain offsets.
QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

// The message BuildConfig ends with, or an empty text when it gives a record.
QString BuildError(const MapFields &fields)
{
    try {
        BuildConfig(fields);
    } catch (const platform::EConvertError &e) {
        // Any other type of exception passes through, so it cannot be mistaken for a conversion
        // message.
        return e.Message;
    }
    return {};
}

// Initialised before main() runs, so RecordBytes() must not depend on the application object.
const QByteArray DefaultRecord = RecordBytes();

} // namespace

class TestGatewayConfig : public QObject {
    Q_OBJECT
private slots:
    void defaultTextsBuildTheDefaultRecord();
    void fieldTexts_data();
    void fieldTexts();
    void firstBadFieldInOrder_data();
    void firstBadFieldInOrder();
    void listsAndChecks_data();
    void listsAndChecks();
    void showConfigTexts();
    void clearFields();
    void statusLines();
};

void TestGatewayConfig::defaultTextsBuildTheDefaultRecord()
{
    const MapFields fields;
    QCOMPARE(RecordBytes(BuildConfig(fields)).toHex(' ').toUpper(), DefaultRecord.toHex(' ').toUpper());
}

// One field's text and the record bytes it gives at an offset.
void TestGatewayConfig::fieldTexts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Offsets as the rows use them: host IP 0, host port 4, device IP 6, mask 10, router 14,
    // device port 18, CAN0 from 20, CAN1 from 32. Within a channel the code is at 0, the mask at
    // 4, the filter at 8, BTR0 at 9, BTR1 at 10 and self TX-RX at 11.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("mask lower case") << "EditAccMaskCan0" << "ffffffff" << 24 << Hex("FFFFFFFF");
    // The value counts, not the number of digits: nine digits still give 1.
    QTest::newRow("mask nine digits") << "EditAccMaskCan0" << "000000001" << 24 << Hex("00000001");
    QTest::newRow("code big-endian") << "EditAccCodeCan1" << "80000001" << 32 << Hex("80000001");
    QTest::newRow("octet leading blank") << "EditHostIP0" << " 12" << 0 << Hex("0C");
    // 256 is 0x100, and just the low byte 00 is kept.
    QTest::newRow("octet 256 wraps") << "EditHostIP1" << "256" << 1 << Hex("00");
    QTest::newRow("octet -1 wraps") << "EditDevIP3" << "-1" << 9 << Hex("FF");
    // Ten bytes from the third device octet on: 07 65, the mask, then router C0A80701. The span
    // has to reach the router because this octet changes it too, and fieldTexts() allows no change
    // outside the span.
    QTest::newRow("octet in router too")
        << "EditDevIP2" << "7" << 8 << Hex("0765FFFFFF00C0A80701");
    QTest::newRow("port 0x10") << "EditHostUdpPort" << "0x10" << 4 << Hex("0010");
    QTest::newRow("port $10") << "EditDevUdpPort" << "$10" << 18 << Hex("0010");
    QTest::newRow("port -1") << "EditHostUdpPort" << "-1" << 4 << Hex("FFFF");
    // 70000 is 0x11170; the low 16 bits are 1170.
    QTest::newRow("port 70000") << "EditDevUdpPort" << "70000" << 18 << Hex("1170");
    QTest::newRow("port 65535") << "EditDevUdpPort" << "65535" << 18 << Hex("FFFF");
    QTest::newRow("BTR0 lower case") << "EditTimer0Can0" << "1c" << 29 << Hex("1C");
    QTest::newRow("BTR1 1FF") << "EditTimer1Can1" << "1FF" << 42 << Hex("FF");
}

void TestGatewayConfig::fieldTexts()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    MapFields fields;
    fields.texts[field] = text;
    const QByteArray record = RecordBytes(BuildConfig(fields));
    QCOMPARE(record.mid(offset, bytes.size()).toHex(), bytes.toHex());
    QByteArray rest = record;
    // Puts the default bytes back over the expected change, so that whatever still differs is a
    // side effect on another field.
    rest.replace(offset, bytes.size(), DefaultRecord.mid(offset, bytes.size()));
    QCOMPARE(rest.toHex(), DefaultRecord.toHex());
}

// Two bad fields: the message names the one built first.
void TestGatewayConfig::firstBadFieldInOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QStringList order = {
        "EditHostIP0",     "EditHostIP1",     "EditHostIP2",        "EditHostIP3",
        "EditHostUdpPort", "EditDevIP0",      "EditDevIP1",         "EditDevIP2",
        "EditDevIP3",      "EditDevUdpPort",  "EditAccCodeCan0",    "EditAccMaskCan0",
        "EditTimer0Can0",  "EditTimer1Can0",  "EditAccCodeCan1",    "EditAccMaskCan1",
        "EditTimer0Can1",  "EditTimer1Can1",
    };
    // Neighbouring pairs are enough to fix the whole order: 18 fields give 17 rows.
    for (int i = 0; i + 1 < order.size(); ++i)
        QTest::addRow("%s before %s", qPrintable(order[i]), qPrintable(order[i + 1]))
            << order[i] << order[i + 1];
    QTest::newRow("host IP before CAN1 code") << "EditHostIP2" << "EditAccCodeCan1";
}

void TestGatewayConfig::firstBadFieldInOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    MapFields fields;
    // Neither text is a number, and they differ, so the message tells which field was converted
    // first.
    fields.texts[first] = "first?";
    fields.texts[second] = "second?";
    // The CAN fields are hexadecimal and get 0x put before their text ahead of the conversion, so
    // the prefix shows up in the message: '0xfirst?' for EditTimer0Can0, 'first?' for EditHostIP0.
    QCOMPARE(BuildError(fields), QStringLiteral("'%1first?' is not a valid integer value")
                                 .arg(first.contains("Can") ? "0x" : ""));
}

void TestGatewayConfig::listsAndChecks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("byte");
    QTest::newRow("CAN0 Dual") << "ComboBoxFilterCan0" << 1 << 28 << 0x01;
    QTest::newRow("CAN1 Dual") << "ComboBoxFilterCan1" << 1 << 40 << 0x01;
    // No selection is index -1, whose low byte is FF.
    QTest::newRow("CAN0 no selection") << "ComboBoxFilterCan0" << -1 << 28 << 0xFF;
    QTest::newRow("CAN0 self TX-RX") << "CheckBoxModeCan0" << 1 << 31 << 0x01;
    QTest::newRow("CAN1 self TX-RX") << "CheckBoxModeCan1" << 1 << 43 << 0x01;
}

void TestGatewayConfig::listsAndChecks()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(int, offset);
    QFETCH(int, byte);
    MapFields fields;
    if (control.startsWith("ComboBox"))
        fields.items[control] = value;
    else
        fields.checks[control] = value != 0;
    const QByteArray record = RecordBytes(BuildConfig(fields));
    // char may be signed, so without the cast FF could compare as -1.
    QCOMPARE(quint8(record[offset]), quint8(byte));
}

void TestGatewayConfig::showConfigTexts()
{
    MapFields fields;
    // The AAAAAAAA and BBBBBBBB bytes are mask and router, which have no control to appear in. The
    // other values sit at edges: octets 0 and 255, ports 65535 and 0, filter 02 without a list
    // item and self TX-RX 05.
    ShowConfig(fields, RecordOf(Hex("00FF0A01FFFF7F000102AAAAAAAABBBBBBBB0000"
                                  "80000001000000AB020A1405"
                                  "0000000FFFFFFFFF01FF0000")));
    QCOMPARE(fields.texts["EditHostIP0"], "0");
    QCOMPARE(fields.texts["EditHostIP1"], "255");
    QCOMPARE(fields.texts["EditHostIP2"], "10");
    QCOMPARE(fields.texts["EditHostIP3"], "1");
    QCOMPARE(fields.texts["EditHostUdpPort"], "65535");
    QCOMPARE(fields.texts["EditDevIP0"], "127");
    QCOMPARE(fields.texts["EditDevIP3"], "2");
    QCOMPARE(fields.texts["EditDevUdpPort"], "0");
    QCOMPARE(fields.texts["EditAccCodeCan0"], "80000001");
    // Codes and masks are padded to eight upper-case digits, timers to two.
    QCOMPARE(fields.texts["EditAccMaskCan0"], "000000AB");
    QCOMPARE(fields.items["ComboBoxFilterCan0"], -1);
    QCOMPARE(fields.texts["EditTimer0Can0"], "0A");
    QCOMPARE(fields.texts["EditTimer1Can0"], "14");
    QCOMPARE(fields.checks["CheckBoxModeCan0"], true);
    QCOMPARE(fields.texts["EditAccCodeCan1"], "0000000F");
    QCOMPARE(fields.texts["EditAccMaskCan1"], "FFFFFFFF");
    QCOMPARE(fields.items["ComboBoxFilterCan1"], 1);
    QCOMPARE(fields.texts["EditTimer0Can1"], "FF");
    QCOMPARE(fields.texts["EditTimer1Can1"], "00");
    QCOMPARE(fields.checks["CheckBoxModeCan1"], false);
}

void TestGatewayConfig::clearFields()
{
    MapFields fields;
    // Moved off the cleared values first, so that the test sees ClearFields() reset them.
    fields.items["ComboBoxFilterCan1"] = 1;
    fields.checks["CheckBoxModeCan0"] = true;
    ClearFields(fields);
    for (auto it = fields.texts.cbegin(); it != fields.texts.cend(); ++it)
        QVERIFY2(it.value().isEmpty(), qPrintable(it.key()));
    // Ten address and port fields plus four per channel make 18. A misspelled name in
    // ClearFields() would add an entry here.
    QCOMPARE(fields.texts.size(), 18);
    QCOMPARE(fields.items,
             (QMap<QString, int>{{"ComboBoxFilterCan0", 0}, {"ComboBoxFilterCan1", 0}}));
    QCOMPARE(fields.checks,
             (QMap<QString, bool>{{"CheckBoxModeCan0", false}, {"CheckBoxModeCan1", false}}));
    // With all texts blank, the first field built is EditHostIP0, a decimal one, so the quotes
    // hold no 0x.
    QCOMPARE(BuildError(fields), QStringLiteral("'' is not a valid integer value"));
}

void TestGatewayConfig::statusLines()
{
    QCOMPARE(MacLine({0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}), "MAC Address:0A-0B-0C-0D-0E-0F");
    // Small bytes keep their leading zero, so the line has the same length for every address.
    QCOMPARE(MacLine({0, 0, 0, 0, 0, 0xFF}), "MAC Address:00-00-00-00-00-FF");
    QCOMPARE(TrafficLine("127.0.0.1", 3000, 50), "FromIP:127.0.0.1:Port:3000:Bytes:50");
    QCOMPARE(DataSentLine(), "Data sent");
}

QTEST_MAIN(TestGatewayConfig)
#include "tst_gatewayconfig.moc"
