// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcFixtures.h"
#include "DbcReader.h"
#include "DecodedText.h"

#include <QtTest>

// Decoding against values worked out by hand from the bits of each frame.
class DbcDecodeTest : public QObject {
    Q_OBJECT

private slots:
    void framesDecodeAsWorkedOutByHand_data();
    void framesDecodeAsWorkedOutByHand();
    void decodingReadsNoBytePastTheFrame();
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

// Every message of every fixture, given every frame length in a buffer of
// just that length, so that AddressSanitizer names any read past the data;
// the signals that lie past it are reported missing.
void DbcDecodeTest::decodingReadsNoBytePastTheFrame()
{
    for (const DbcFixture &file : Fixtures) {
        const dbc::Database database = dbc::ReadDbc(file.text).database;
        const dbc::FrameDecoder decoder(database);
        std::vector<dbc::DecodedSignal> out;
        for (const dbc::Message &message : database.messages) {
            for (int length = 0; length <= 8; ++length) {
                std::vector<std::uint8_t> data(std::size_t(length), 0xFF);
                decoder.Decode(message, data.data(), length, out);
                for (const dbc::DecodedSignal &decoded : out)
                    QCOMPARE(decoded.present, decoded.signal->lastByte < length);
            }
        }
    }
}

QTEST_GUILESS_MAIN(DbcDecodeTest)
#include "tst_dbcdecode.moc"
