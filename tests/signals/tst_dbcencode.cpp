// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcFixtures.h"
#include "DbcReader.h"
#include "FrameDecoder.h"
#include "FrameEncoder.h"
#include "SignalLayout.h"

#include <QtTest>

#include <cmath>
#include <random>

// Encoding: the hand-worked frames built back from their values, values a
// signal cannot take refused by name, and decode(encode(v)) == v to the
// signal's resolution over many random messages.
class DbcEncodeTest : public QObject {
    Q_OBJECT

private slots:
    void valuesBuildTheHandWorkedFrames_data();
    void valuesBuildTheHandWorkedFrames();
    void refusesWhatASignalCannotHold_data();
    void refusesWhatASignalCannotHold();
    void valuesThatPassWrongElsewhere_data();
    void valuesThatPassWrongElsewhere();
    void decodingGivesBackWhatWasEncoded();
};

namespace {

dbc::Database Read(const QString &fixture)
{
    for (const DbcFixture &file : Fixtures)
        if (fixture == file.name)
            return dbc::ReadDbc(file.text).database;
    qFatal("no fixture");
}

std::map<std::string, std::string> Values(const QString &text)
{
    std::map<std::string, std::string> values;
    for (const QString &pair : text.split(' ', Qt::SkipEmptyParts)) {
        const int equals = pair.indexOf('=');
        values[pair.left(equals).toStdString()] = pair.mid(equals + 1).toStdString();
    }
    return values;
}

} // namespace

void DbcEncodeTest::valuesBuildTheHandWorkedFrames_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("little-endian, a label, signed 1-bit")
        << "little" << "Engine" << "Speed=1000 Temp=-50 Flag=1 Gear=Error Bit1=-1" << QByteArray("1027F6F300000000");
    QTest::newRow("rounded to the nearest step, hexadecimal")
        << "little" << "Engine" << "Speed=1000.04 Temp=0x0A Gear=0x1" << QByteArray("1027321000000000");
    // Byte 2's high nibble belongs to no signal: it stays 0.
    QTest::newRow("big-endian across bytes")
        << "big" << "Motorola" << "BE16=4660 BE12=3021 Sign1=-1 BE20=177082.5" << QByteArray("12340BCD80056789");
    QTest::newRow("64 bits, the ends of the range")
        << "wide" << "Unsigned64" << "U64=18446744073709551615" << QByteArray("FFFFFFFFFFFFFFFF");
    QTest::newRow("64 signed bits, the lowest")
        << "wide" << "Signed64" << "S64=-9223372036854775808" << QByteArray("0000000000000080");
    QTest::newRow("big-endian 64 bits")
        << "wide" << "Big64" << "B64=72623859790382856" << QByteArray("0102030405060708");
    QTest::newRow("float and scaled float")
        << "floats" << "Single" << "F32=1.5 Scaled=4" << QByteArray("0000C03F0000C03F");
    QTest::newRow("double") << "floats" << "Double" << "D64=-2.25" << QByteArray("00000000000002C0");
    QTest::newRow("multiplexed, the selected group")
        << "mux" << "Simple" << "Sel=1 B=8721 C=119" << QByteArray("0111220000000077");
    QTest::newRow("extended multiplexing")
        << "mux" << "Extended" << "S1=1 S2=2 V1=170" << QByteArray("21AA000000000000");
    QTest::newRow("a short message")
        << "j1939" << "Request" << "RequestedPgn=61444" << QByteArray("04F000");
    // The hand-decoded CAN FD frames: every byte that no signal covers 0.
    QTest::newRow("CAN FD, past byte 8 and across nine bytes")
        << "fd" << "Long"
        << "Head=17 Cross=165 Far16=4660 FarBig=21990.5 Span=9833440827789222417 SpanBig=1311768467463790327 Tail=-2"
        << QByteArray("1100000000000050" "0A003412ABCD0000" "0000000000000000" "1021324354657687"
                      "0800000000000000" "0123456789ABCDEF" "7000000000000000" "00000000000000FE");
    QTest::newRow("CAN FD, big-endian across byte 8")
        << "fd" << "Twelve" << "Mid=48879 Last=63.5" << QByteArray("00000000000000BEEF00007F");
    QTest::newRow("nothing given") << "little" << "Engine" << "" << QByteArray("0000000000000000");
}

void DbcEncodeTest::valuesBuildTheHandWorkedFrames()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    QFETCH(QString, values);
    QFETCH(QByteArray, data);
    const dbc::Database database = Read(fixture);
    const dbc::EncodedFrame frame = dbc::Encode(*database.Find(message.toStdString()), Values(values));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.data.data()), frame.length).toHex().toUpper(), data);
}

void DbcEncodeTest::refusesWhatASignalCannotHold_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("error");
    QTest::newRow("outside [min|max]") << "little" << "Engine" << "Speed=7000"
                                       << "signal Speed: 7000 lies outside its range [0 .. 6553.5]";
    QTest::newRow("more than the bits hold") << "big" << "Motorola" << "BE20=600000"
                                             << "signal BE20: 600000 does not fit its 20 bits, which hold -10 .. 524277.5";
    QTest::newRow("below a signed signal's bits") << "wide" << "Signed64" << "S64=-9223372036854775809"
                                                  << "signal S64: -9223372036854775809 does not fit its 64 signed bits";
    QTest::newRow("negative for an unsigned signal") << "wide" << "Unsigned64" << "U64=-1"
                                                     << "signal U64: -1 does not fit its 64 bits, which hold 0 .. 18446744073709551615";
    QTest::newRow("a name not in the value table") << "little" << "Engine" << "Gear=Second"
                                                   << "signal Gear: 'Second' is neither a number nor one of Neutral, First, Error";
    QTest::newRow("not a number") << "big" << "Motorola" << "BE16=12abc" << "signal BE16: '12abc' is not a number";
    QTest::newRow("a signal the message lacks") << "little" << "Engine" << "Rpm=1" << "message Engine has no signal Rpm";
    QTest::newRow("a multiplexed signal without its multiplexor") << "mux" << "Simple" << "A=1"
                                                                  << "signal A is multiplexed: give its multiplexor Sel too";
    QTest::newRow("a multiplexor value that does not select it") << "mux" << "Simple" << "Sel=0 B=1"
                                                                 << "signal B is not in frames where Sel is 0";
    QTest::newRow("an extended multiplexor chain cut") << "mux" << "Extended" << "S1=4 S2=2 V1=1"
                                                       << "signal S2 is not in frames where S1 is 4";
}

void DbcEncodeTest::refusesWhatASignalCannotHold()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    QFETCH(QString, values);
    QFETCH(QString, error);
    const dbc::Database database = Read(fixture);
    try {
        dbc::Encode(*database.Find(message.toStdString()), Values(values));
        QFAIL("encoded");
    } catch (const dbc::EncodeError &refusal) {
        QVERIFY2(QString(refusal.what()).startsWith(error), refusal.what());
    }
}

namespace {

// Overlap: A (bytes 0..1) shares byte 1 with Bv, whose start value is
// 0x55. Numbers: G's value table names raw 0 "2" and raw 2 "0" (values 0
// and 4, by its factor of 2); Z has a factor of 0.
const char Traps[] = R"(VERSION ""
BU_: ECU
BO_ 16 Overlap: 8 ECU
 SG_ A : 0|16@1+ (1,0) [0|0] "" ECU
 SG_ Bv : 8|8@1+ (1,0) [0|0] "" ECU
BO_ 291 Numbers: 8 ECU
 SG_ G : 0|8@1+ (2,0) [0|0] "" ECU
 SG_ Z : 8|8@1+ (0,5) [0|0] "" ECU
BA_DEF_ SG_ "GenSigStartValue" INT 0 255;
BA_ "GenSigStartValue" SG_ 16 Bv 85;
VAL_ 291 G 0 "2" 2 "0" 3 "Max" ;
)";

} // namespace

void DbcEncodeTest::valuesThatPassWrongElsewhere_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("result"); // the frame's hex, or the refusal
    QTest::newRow("a given value over a default") << "Overlap" << "A=4660" << "3412000000000000";
    QTest::newRow("a default under a given value") << "Overlap" << "Bv=119" << "0077000000000000";
    QTest::newRow("no value given: the last default on top") << "Overlap" << "" << "0055000000000000";
    QTest::newRow("two given values that share bits")
        << "Overlap" << "A=1 Bv=2" << "signals A and Bv of message Overlap share bits: give one of them";
    QTest::newRow("a number that a label reads as") << "Numbers" << "G=2" << "0100000000000000";
    QTest::newRow("a number that another label reads as") << "Numbers" << "G=0" << "0000000000000000";
    QTest::newRow("a label that is no number") << "Numbers" << "G=Max" << "0300000000000000";
    QTest::newRow("factor 0, the offset") << "Numbers" << "Z=5" << "0000000000000000";
    QTest::newRow("factor 0, another value")
        << "Numbers" << "Z=6" << "signal Z has a factor of 0 and takes no value but its offset, 5";
}

void DbcEncodeTest::valuesThatPassWrongElsewhere()
{
    QFETCH(QString, message);
    QFETCH(QString, values);
    QFETCH(QString, result);
    const dbc::Database database = dbc::ReadDbc(Traps).database;
    try {
        const dbc::EncodedFrame frame = dbc::Encode(*database.Find(message.toStdString()), Values(values));
        QCOMPARE(QString(QByteArray(reinterpret_cast<const char *>(frame.data.data()), frame.length).toHex().toUpper()),
                 result);
    } catch (const dbc::EncodeError &refusal) {
        QCOMPARE(QString(refusal.what()), result);
    }
}

namespace {

// The bits a signal covers, as a mask over the little-endian word.
std::uint64_t Footprint(const dbc::Signal &signal)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < signal.length; ++i) {
        const int bit = signal.place.shift + i;
        const int position = signal.order == dbc::ByteOrder::LittleEndian
                                 ? bit
                                 : 8 * (7 - bit / 8) + bit % 8; // big word bit -> byte, bit
        bits |= std::uint64_t(1) << position;
    }
    return bits;
}

// Random messages of signals that do not overlap, some of them
// multiplexed, with random byte orders, lengths, signs, scales and types.
class RandomMessages {
public:
    explicit RandomMessages(std::uint64_t seed) : random(seed) {}

    dbc::Message Next()
    {
        dbc::Message message;
        message.name = "M";
        message.size = 8;
        std::uint64_t taken = 0;
        const bool multiplexed = Chance(3);
        if (multiplexed)
            Place(message, taken, MakeSignal("Switch", int(Between(2, 4))), true);
        const int plain = int(Between(1, 6));
        for (int i = 0; i < plain; ++i)
            Place(message, taken, MakeSignal("P" + std::to_string(i), 0), false);
        if (multiplexed) {
            const int switchIndex = 0;
            for (std::uint64_t value = 0; value < 3; ++value) {
                std::uint64_t group = taken;
                for (int i = 0; i < 2; ++i) {
                    dbc::Signal signal = MakeSignal("G" + std::to_string(value) + "_" + std::to_string(i), 0);
                    signal.multiplexor = switchIndex;
                    signal.multiplexValues = {{value, value}};
                    Place(message, group, std::move(signal), false);
                }
            }
        }
        return message;
    }

    std::uint64_t Between(std::uint64_t low, std::uint64_t high)
    {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
    }
    bool Chance(int oneIn) { return Between(1, std::uint64_t(oneIn)) == 1; }
    double Unit() { return std::uniform_real_distribution<double>(0, 1)(random); }

private:
    dbc::Signal MakeSignal(const std::string &name, int length)
    {
        static const double factors[] = {1, 1, 2, 0.5, 0.1, 0.25, 3, -1, 0.001, 0.01};
        static const double offsets[] = {0, 0, -40, 100, 0.5, -1000.25};
        dbc::Signal signal;
        signal.name = name;
        signal.order = Chance(2) ? dbc::ByteOrder::LittleEndian : dbc::ByteOrder::BigEndian;
        signal.length = length ? length : int(Chance(4) ? Between(33, 64) : Between(1, 32));
        signal.isSigned = length == 0 && Chance(2);
        if (length == 0 && Chance(6)) {
            signal.valueType = Chance(2) ? dbc::ValueType::Float : dbc::ValueType::Double;
            signal.length = signal.valueType == dbc::ValueType::Float ? 32 : 64;
        }
        signal.factor = length ? 1 : factors[Between(0, std::size(factors) - 1)];
        signal.offset = length ? 0 : offsets[Between(0, std::size(offsets) - 1)];
        return signal;
    }

    void Place(dbc::Message &message, std::uint64_t &taken, dbc::Signal signal, bool isSwitch)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (signal.order == dbc::ByteOrder::LittleEndian) {
                signal.startBit = int(Between(0, std::uint64_t(64 - signal.length)));
            } else {
                // The least significant bit's place in the big word, then the
                // start bit (the most significant) in the file's numbering.
                const int lsb = int(Between(0, std::uint64_t(64 - signal.length)));
                const int msb = lsb + signal.length - 1;
                signal.startBit = 8 * (7 - msb / 8) + msb % 8;
            }
            dbc::LayOut(signal);
            const std::uint64_t footprint = Footprint(signal);
            if (footprint & taken)
                continue;
            taken |= footprint;
            signal.isMultiplexor = isSwitch;
            if (signal.valueType == dbc::ValueType::Integer && !isSwitch && Chance(2)) {
                // A range narrower than the bits, so that some values are
                // refused by it and not by the bits.
                signal.minimum = std::min(signal.offset, signal.offset + signal.factor * 3);
                signal.maximum = signal.minimum + std::fabs(signal.factor) * 1000;
            }
            message.signalList.push_back(std::move(signal));
            return;
        }
    }

    std::mt19937_64 random;
};

} // namespace

void DbcEncodeTest::decodingGivesBackWhatWasEncoded()
{
    const std::uint64_t seed = qEnvironmentVariableIsSet("CORVANE_SEED")
                                   ? qEnvironmentVariable("CORVANE_SEED").toULongLong()
                                   : QRandomGenerator::global()->generate64();
    RandomMessages messages(seed);
    for (int round = 0; round < 3000; ++round) {
        dbc::Database database;
        database.messages.push_back(messages.Next());
        const dbc::Message &message = database.messages.front();
        const dbc::FrameDecoder decoder(database);
        const std::uint64_t switchValue = message.signalList[0].isMultiplexor ? messages.Between(0, 2) : 0;
        std::map<std::string, std::string> values;
        std::map<std::string, double> wanted;
        for (const dbc::Signal &signal : message.signalList) {
            if (signal.multiplexor >= 0 && signal.multiplexValues[0].low != switchValue)
                continue;
            double value;
            std::string text;
            if (signal.isMultiplexor) {
                value = double(switchValue);
            } else if (signal.valueType == dbc::ValueType::Float) {
                value = double(float((messages.Unit() - 0.5) * 1e6));
            } else if (signal.valueType == dbc::ValueType::Double) {
                value = (messages.Unit() - 0.5) * 1e12;
            } else {
                // A raw value that the bits and the range hold, away from
                // their ends (where the step back from text may round out),
                // as its physical value; none where no such value exists.
                long double low = signal.isSigned ? -std::ldexp(1.0L, signal.length - 1) : 0;
                long double high = signal.isSigned ? std::ldexp(1.0L, signal.length - 1) - 1
                                                   : std::ldexp(1.0L, signal.length) - 1;
                if (signal.minimum < signal.maximum) {
                    long double a = std::ceil((signal.minimum - signal.offset) / (long double)signal.factor);
                    long double b = std::floor((signal.maximum - signal.offset) / (long double)signal.factor);
                    if (a > b)
                        std::swap(a, b);
                    low = std::max(low, a);
                    high = std::min(high, b);
                }
                if (high - low < 2) {
                    wanted[signal.name] = signal.offset;
                    continue;
                }
                const long double raw = std::round(low + 1 + (long double)messages.Unit() * (high - low - 2));
                value = double(raw * (long double)signal.factor + signal.offset);
            }
            text = dbc::FormatNumber(value);
            values[signal.name] = text;
            wanted[signal.name] = std::stod(text);
        }
        const QString context = QString("seed %1 (run again with CORVANE_SEED=%1), round %2")
                                    .arg(seed)
                                    .arg(round);
        dbc::EncodedFrame frame;
        try {
            frame = dbc::Encode(message, values);
        } catch (const dbc::EncodeError &refusal) {
            QFAIL(qPrintable(context + ": " + refusal.what()));
        }
        std::vector<dbc::DecodedSignal> decoded;
        decoder.Decode(message, frame.data.data(), frame.length, decoded);
        QVERIFY2(decoded.size() == wanted.size(), qPrintable(context + ": signal count"));
        for (const dbc::DecodedSignal &signal : decoded) {
            const double want = wanted.at(signal.signal->name);
            const double got = signal.value.AsDouble();
            // Half a step, and what doubles (or floats) lose of the
            // scaled number.
            const double scale = std::fabs(want) + std::fabs(signal.signal->offset);
            double tolerance = std::fabs(signal.signal->factor) / 2 + scale * 1e-15;
            if (signal.signal->valueType == dbc::ValueType::Float)
                tolerance = scale * 1.2e-7;
            else if (signal.signal->valueType == dbc::ValueType::Double)
                tolerance = scale * 1e-15;
            QVERIFY2(std::fabs(got - want) <= tolerance,
                     qPrintable(QString("%1: %2 = %3 came back as %4").arg(context, QString::fromStdString(signal.signal->name),
                                                                    QString::fromStdString(values.count(signal.signal->name) ? values.at(signal.signal->name) : "(not given)"),
                                                                    QString::fromStdString(dbc::FormatNumber(got)))));
        }
        // No bit set outside the signals that the frame carries.
        std::uint64_t covered = 0;
        for (const dbc::DecodedSignal &signal : decoded)
            covered |= Footprint(*signal.signal);
        std::uint64_t word = 0;
        for (int i = 0; i < frame.length; ++i)
            word |= std::uint64_t(frame.data[std::size_t(i)]) << (8 * i);
        QVERIFY2((word & ~covered) == 0, qPrintable(context + ": bits set outside the signals"));
    }
}

QTEST_GUILESS_MAIN(DbcEncodeTest)
#include "tst_dbcencode.moc"
