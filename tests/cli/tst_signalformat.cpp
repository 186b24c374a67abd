// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcReader.h"
#include "SignalFormat.h"

#include <QtTest>

// decode's three forms of a decoded frame: the line a person reads, CSV
// that spreadsheets read back field for field, JSON that parsers take.
class SignalFormatTest : public QObject {
    Q_OBJECT

private slots:
    void textShowsLabelsUnitsAndMissingSignals();
    void textQuotesLabelsThatCouldBeMisread_data();
    void textQuotesLabelsThatCouldBeMisread();
    void csvQuotesWhatNeedsIt();
    void jsonParsesBackToTheValues();
    void framesOfNoMessagePassThrough();
};

namespace {

// A unit with a comma and a quote, a label with a line break, a float that
// holds NaN: what CSV and JSON must escape or leave out; labels that read
// as numbers or hold a quote.
const char Database[] = "VERSION \"\"\nBU_: ECU\n"
                        "BO_ 291 Engine: 8 ECU\n"
                        " SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\" ECU\n"
                        " SG_ Mode : 16|8@1+ (1,0) [0|255] \"\" ECU\n"
                        " SG_ Odd : 24|8@1- (0.5,0) [0|0] \"a,\\\"b\\\"\" ECU\n"
                        " SG_ Ratio : 32|32@1- (1,0) [0|0] \"\" ECU\n"
                        "VAL_ 291 Mode 1 \"Run\" 2 \"Line\nbreak\" 3 \"2\" 4 \"0x10\" 5 \"Say \\\"hi\\\"\" ;\n"
                        "SIG_VALTYPE_ 291 Ratio : 1;\n";

struct Decoded {
    dbc::Database database;
    protocol::BusFrame frame;
    std::vector<dbc::DecodedSignal> signalValues;
    const dbc::Message *message = nullptr;

    Decoded(std::uint32_t id, const QByteArray &hex)
        : database(dbc::ReadDbc(Database).database)
    {
        const QByteArray bytes = QByteArray::fromHex(hex);
        frame.id = id;
        frame.dlc = std::uint8_t(bytes.size());
        std::copy(bytes.begin(), bytes.end(), frame.data.begin());
        const dbc::FrameDecoder decoder(database);
        message = decoder.Find(id, false);
        if (message)
            decoder.Decode(*message, frame.data.data(), frame.DataBytes(), signalValues);
    }
    cli::DecodedFrame View() const { return {"1702720000.123456", "can0", frame, nullptr, false, message, signalValues}; }
};

} // namespace

void SignalFormatTest::textShowsLabelsUnitsAndMissingSignals()
{
    const Decoded full(291, "7B0001FD0000C07F");
    std::string out;
    cli::AppendText(out, "(1702720000.123456) can0 123#7B0001FD0000C07F", full.View());
    QCOMPARE(QString::fromStdString(out),
             QString("(1702720000.123456) can0 123#7B0001FD0000C07F  Engine: Speed=12.3 km/h Mode=Run "
                     "Odd=-1.5 a,\"b\" Ratio=nan\n"));
    const Decoded cut(291, "7B00");
    out.clear();
    cli::AppendText(out, "(1702720000.123456) can0 123#7B00", cut.View());
    QCOMPARE(QString::fromStdString(out),
             QString("(1702720000.123456) can0 123#7B00  Engine: Speed=12.3 km/h Mode=? Odd=? Ratio=?\n"));
}

void SignalFormatTest::textQuotesLabelsThatCouldBeMisread_data()
{
    QTest::addColumn<QByteArray>("mode"); // the raw value's byte
    QTest::addColumn<QString>("shown");
    QTest::newRow("a plain name stands for its value") << QByteArray("01") << "Mode=Run";
    QTest::newRow("a line break, escaped") << QByteArray("02") << "Mode=2 \"Line\\u000Abreak\"";
    QTest::newRow("a number") << QByteArray("03") << "Mode=3 \"2\"";
    QTest::newRow("a hexadecimal number") << QByteArray("04") << "Mode=4 \"0x10\"";
    QTest::newRow("a quote") << QByteArray("05") << "Mode=5 \"Say \\\"hi\\\"\"";
    QTest::newRow("no name") << QByteArray("06") << "Mode=6";
}

// Where a value-table name alone could be read as another value, or would
// split the line, it follows the value, quoted and escaped as in JSON.
void SignalFormatTest::textQuotesLabelsThatCouldBeMisread()
{
    QFETCH(QByteArray, mode);
    QFETCH(QString, shown);
    const QByteArray hex = "7B00" + mode;
    const Decoded decoded(291, hex);
    std::string out;
    cli::AppendText(out, "(1702720000.123456) can0 123#" + hex.toStdString(), decoded.View());
    QCOMPARE(QString::fromStdString(out), "(1702720000.123456) can0 123#" + QString(hex) +
                                              "  Engine: Speed=12.3 km/h " + shown + " Odd=? Ratio=?\n");
}

void SignalFormatTest::csvQuotesWhatNeedsIt()
{
    const Decoded full(291, "7B0002FD0000C07F");
    std::string out = cli::CsvHeader;
    cli::AppendCsv(out, full.View());
    QCOMPARE(QString::fromStdString(out),
             QString("time,channel,identifier,message,signal,value,unit,label\r\n"
                     "1702720000.123456,can0,123,Engine,Speed,12.3,km/h,\r\n"
                     "1702720000.123456,can0,123,Engine,Mode,2,,\"Line\nbreak\"\r\n"
                     "1702720000.123456,can0,123,Engine,Odd,-1.5,\"a,\"\"b\"\"\",\r\n"
                     "1702720000.123456,can0,123,Engine,Ratio,nan,,\r\n"));
}

void SignalFormatTest::jsonParsesBackToTheValues()
{
    const Decoded cut(291, "7B0001FD");
    std::string out;
    cli::AppendJson(out, cut.View());
    QVERIFY(out.back() == '\n' && out.find('\n') == out.size() - 1);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + ": " + QString::fromStdString(out)));
    QCOMPARE(object["time"].toDouble(), 1702720000.123456);
    QCOMPARE(object["channel"].toString(), QString("can0"));
    QCOMPARE(object["id"].toInt(), 291);
    QCOMPARE(object["extended"].toBool(), false);
    QCOMPARE(object["data"].toString(), QString("7B0001FD"));
    QCOMPARE(object["message"].toString(), QString("Engine"));
    const QJsonObject values = object["signals"].toObject();
    QCOMPARE(values["Speed"].toObject()["value"].toDouble(), 12.3);
    QCOMPARE(values["Speed"].toObject()["unit"].toString(), QString("km/h"));
    QCOMPARE(values["Mode"].toObject()["label"].toString(), QString("Run"));
    QCOMPARE(values["Odd"].toObject()["unit"].toString(), QString("a,\"b\""));
    QCOMPARE(object["missing"].toArray(), QJsonArray{"Ratio"});

    const Decoded nan(291, "7B0002FD0000C07F");
    out.clear();
    cli::AppendJson(out, nan.View());
    const QJsonObject withNan = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, out.c_str());
    QVERIFY(withNan["signals"].toObject()["Ratio"].toObject()["value"].isNull());
    QCOMPARE(withNan["signals"].toObject()["Mode"].toObject()["label"].toString(), QString("Line\nbreak"));
}

void SignalFormatTest::framesOfNoMessagePassThrough()
{
    const Decoded other(0x124, "0102");
    std::string text, csv, json;
    cli::AppendText(text, "(1702720000.123456) can0 124#0102", other.View());
    cli::AppendCsv(csv, other.View());
    cli::AppendJson(json, other.View());
    QCOMPARE(QString::fromStdString(text), QString("(1702720000.123456) can0 124#0102\n"));
    QVERIFY(csv.empty());
    QCOMPARE(QString::fromStdString(json),
             QString("{\"time\":1702720000.123456,\"channel\":\"can0\",\"id\":292,\"extended\":false,\"data\":\"0102\"}\n"));
}

QTEST_GUILESS_MAIN(SignalFormatTest)
#include "tst_signalformat.moc"
