// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcFixtures.h"
#include "DbcReader.h"
#include "DecodedText.h"
#include "SignalLayout.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

// Decoding against values worked out by hand from the bits of each frame.
class DbcDecodeTest : public QObject {
    Q_OBJECT

private slots:
    void framesDecodeAsWorkedOutByHand_data();
    void framesDecodeAsWorkedOutByHand();
    void decodingReadsNoBytePastTheFrame();
    void numbersAreTheExactValuesAsDoubles_data();
    void numbersAreTheExactValuesAsDoubles();
};

namespace {

dbc::Database Read(const char *fixture)
{
    for (const DbcFixture &file : Fixtures)
        if (QByteArray(file.name) == fixture) {
            dbc::ReadResult read = dbc::ReadDbc(file.text);
            for (const dbc::Diagnostic &diagnostic : read.diagnostics)
                if (diagnostic.severity == dbc::Diagnostic::Error)
                    qWarning("%s", dbc::FormatDiagnostic(file.name, diagnostic).c_str());
            return read.database;
        }
    qFatal("no fixture %s", fixture);
}

} // namespace

void DbcDecodeTest::framesDecodeAsWorkedOutByHand_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<uint>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    int row = 0;
    for (const HandCase &hand : HandCases)
        QTest::addRow("%d %s %X %s", ++row, hand.fixture, hand.id, hand.data)
            << QString(hand.fixture) << uint(hand.id) << hand.extended
            << QByteArray::fromHex(hand.data) << QString::fromUtf8(hand.expected);
}

void DbcDecodeTest::framesDecodeAsWorkedOutByHand()
{
    QFETCH(QString, fixture);
    QFETCH(uint, id);
    QFETCH(bool, extended);
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    const dbc::Database database = Read(fixture.toUtf8().constData());
    QCOMPARE(DecodedText(database, id, extended, data), expected);
}

// Every message of every fixture, given every frame length (classic and CAN
// FD) in a buffer of just that length, so that AddressSanitizer names any
// read past the data; the signals that lie past it are reported missing.
void DbcDecodeTest::decodingReadsNoBytePastTheFrame()
{
    for (const DbcFixture &file : Fixtures) {
        const dbc::Database database = dbc::ReadDbc(file.text).database;
        const dbc::FrameDecoder decoder(database);
        std::vector<dbc::DecodedSignal> out;
        for (const dbc::Message &message : database.messages) {
            for (const int length : FrameLengths) {
                std::vector<std::uint8_t> data(std::size_t(length), 0xFF);
                decoder.Decode(message, data.data(), length, out);
                for (const dbc::DecodedSignal &decoded : out)
                    QCOMPARE(decoded.present, dbc::Fits(*decoded.signal, length));
            }
        }
    }
}

void DbcDecodeTest::numbersAreTheExactValuesAsDoubles_data()
{
    QTest::addColumn<QString>("fixture");
    for (const DbcFixture &file : Fixtures)
        QTest::newRow(file.name) << QString(file.name);
}

// The numbers of every signal of every message, in random frames of every
// length: the exact decoder's value as a double (rounded at most twice), or
// NaN where the exact decoder leaves the signal out or finds it missing.
void DbcDecodeTest::numbersAreTheExactValuesAsDoubles()
{
    QFETCH(QString, fixture);
    const dbc::Database database = Read(fixture.toUtf8().constData());
    const dbc::FrameDecoder decoder(database);
    std::mt19937 random(11);
    std::vector<dbc::DecodedSignal> exact;
    std::vector<double> numbers;
    for (const dbc::Message &message : database.messages) {
        for (int round = 0; round < 200; ++round) {
            const int length = FrameLengths[std::size_t(round) % std::size(FrameLengths)];
            std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
            for (auto &byte : data)
                byte = std::uint8_t(random());
            decoder.Decode(message, data.data(), length, exact);
            decoder.DecodeValues(message, data.data(), length, numbers);
            QCOMPARE(numbers.size(), message.signalList.size());
            std::vector<bool> carried(numbers.size());
            for (const dbc::DecodedSignal &decoded : exact) {
                const auto index = std::size_t(decoded.signal - message.signalList.data());
                carried[index] = decoded.present;
                if (!decoded.present)
                    continue;
                const double expected = decoded.value.AsDouble();
                if (std::isnan(expected)) {
                    QVERIFY(std::isnan(numbers[index]));
                    continue;
                }
                const double tolerance = std::fabs(expected) * 4 * std::numeric_limits<double>::epsilon();
                if (!(std::fabs(numbers[index] - expected) <= tolerance))
                    QFAIL(qPrintable(QString("%1.%2: %3, not %4 (length %5)")
                                         .arg(QString::fromStdString(message.name),
                                              QString::fromStdString(decoded.signal->name))
                                         .arg(numbers[index], 0, 'g', 17)
                                         .arg(expected, 0, 'g', 17)
                                         .arg(length)));
            }
            for (std::size_t i = 0; i < numbers.size(); ++i)
                if (!carried[i])
                    QVERIFY2(std::isnan(numbers[i]), message.signalList[i].name.c_str());
        }
    }
}

QTEST_GUILESS_MAIN(DbcDecodeTest)
#include "tst_dbcdecode.moc"
