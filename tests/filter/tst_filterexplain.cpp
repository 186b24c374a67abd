// SPDX-License-Identifier: GPL-3.0-or-later
#include "Claims.h"
#include "Explanation.h"

#include <AcceptanceFilter.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using filtertest::Claims;
using filtertest::IdClaim;

namespace {

protocol::BusFrame Frame(bool extended, bool remote, int dlc, quint32 id, std::uint8_t first = 0,
                         std::uint8_t second = 0)
{
    protocol::BusFrame frame;
    frame.extended = extended;
    frame.remote = remote;
    frame.dlc = std::uint8_t(dlc);
    frame.id = id;
    // Bytes beyond the length are there to show that they are not compared.
    frame.data = {first, second, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
    return frame;
}

QString Describe(const protocol::BusFrame &frame)
{
    return QStringLiteral("%1 %2 %3 dlc %4 bytes %5 %6")
        .arg(frame.extended ? "ext" : "std", frame.remote ? "remote" : "data")
        .arg(frame.id, 0, 16)
        .arg(frame.dlc)
        .arg(frame.data[0], 2, 16, QLatin1Char('0'))
        .arg(frame.data[1], 2, 16, QLatin1Char('0'));
}

// Data bytes that match what the code asks for in each byte a filter
// compares (read from the registers as the controller lays them out), each
// of them with one bit changed, and 00 and FF.
std::vector<std::uint8_t> ByteVariants(std::uint8_t base)
{
    std::vector<std::uint8_t> bytes{base, 0x00, 0xFF};
    for (int bit = 0; bit < 8; ++bit)
        bytes.push_back(std::uint8_t(base ^ 1 << bit));
    return bytes;
}

// Standard frames of one identifier: remote ones, and data frames of
// lengths 0, 1, 2 and 8 (and a length code above 8) whose bytes match the
// code or miss it by one bit.
std::vector<protocol::BusFrame> StandardFrames(const protocol::AcceptanceFilter &filter, quint32 id)
{
    const auto first = filter.dual ? std::uint8_t((filter.code >> 16 & 0xF) << 4 | (filter.code & 0xF))
                                   : std::uint8_t(filter.code >> 8);
    const auto second = std::uint8_t(filter.code);
    std::vector<protocol::BusFrame> frames{Frame(false, true, 0, id), Frame(false, true, 8, id, first, second),
                                           Frame(false, false, 0, id), Frame(false, false, 12, id, first, second)};
    for (const std::uint8_t byte : ByteVariants(first)) {
        frames.push_back(Frame(false, false, 1, id, byte, second));
        frames.push_back(Frame(false, false, 2, id, byte, second));
        frames.push_back(Frame(false, false, 8, id, byte, second));
    }
    for (const std::uint8_t byte : ByteVariants(second)) {
        frames.push_back(Frame(false, false, 2, id, first, byte));
        frames.push_back(Frame(false, false, 8, id, first, byte));
    }
    return frames;
}

// Extended identifiers around each filter's pattern (its lowest and highest
// identifier, each with every bit changed in turn) and random ones.
std::vector<quint32> ExtendedSample(const Claims &claims)
{
    QRandomGenerator random(7);
    std::vector<quint32> ids;
    for (const auto &filter : claims.filters) {
        for (const auto &[value, free] : filter.extended.ids.patterns) {
            for (const quint32 base : {value, value | free, value | (random.generate() & free)}) {
                ids.push_back(base);
                for (int bit = 0; bit < 29; ++bit)
                    ids.push_back(base ^ 1u << bit);
            }
        }
    }
    for (int i = 0; i < 512; ++i)
        ids.push_back(random.generate() & 0x1FFFFFFF);
    return ids;
}

// The runs and the patterns of a set must describe the same identifiers,
// and the count must be theirs.
void CheckStandardSet(const IdClaim &claim, const char *what)
{
    for (quint32 id = 0; id < filter::StandardIdCount; ++id)
        QVERIFY2(claim.PatternsHold(id) == claim.standard.test(id),
                 qPrintable(QStringLiteral("%1: patterns and ranges differ at %2").arg(what).arg(id, 0, 16)));
    QCOMPARE(claim.count, qint64(claim.standard.count()));
}

bool ControllerPasses(const protocol::AcceptanceFilter &filter, quint32 id, bool remote)
{
    return filter.Accepts(Frame(false, remote, 0, id));
}

} // namespace

class TestFilterExplain : public QObject {
    Q_OBJECT
private slots:
    void agreesWithController_data();
    void agreesWithController();
    void vectors_data();
    void vectors();
    void text_data();
    void text();
};

void TestFilterExplain::agreesWithController_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<quint32>("mask");
    QTest::newRow("single, everything free") << false << 0x00000000u << 0xFFFFFFFFu;
    QTest::newRow("single, everything compared") << false << 0x00000000u << 0x00000000u;
    QTest::newRow("single, std 123 data frames") << false << 0x24600000u << 0x000FFFFFu;
    QTest::newRow("single, std 123 with bytes 11 22") << false << 0x24601122u << 0x000F0000u;
    QTest::newRow("single, second byte only") << false << 0x246FFF5Au << 0x000FFF00u;
    QTest::newRow("single, remote frames only") << false << 0x00100000u << 0xFFEFFFFFu;
    QTest::newRow("single, bits of a byte free") << false << 0x80005500u << 0x7FEF0FFFu;
    QTest::newRow("single, ext 18DAF110") << false << 0xC6D78880u << 0x00000007u;
    QTest::newRow("single, ext pattern") << false << 0x12345678u << 0x0F0A1C03u;
    QTest::newRow("dual, filter 1 byte 55, filter 2 321") << true << 0x24656425u << 0x00000000u;
    QTest::newRow("dual, everything free") << true << 0x00000000u << 0xFFFFFFFFu;
    QTest::newRow("dual, filter 1 free bytes") << true << 0x24606420u << 0x001F001Fu;
    QTest::newRow("dual, both filters the same ids") << true << 0x24602460u << 0x000F000Fu;
    QTest::newRow("dual, half a byte checked") << true << 0x20050003u << 0x1FE0FFF0u;
    QTest::newRow("dual, ext halves overlap") << true << 0x048C0488u << 0x0003000Fu;
    // Masks from nearly open to nearly closed, in both modes.
    QRandomGenerator random(20240612);
    for (int row = 0; row < 32; ++row) {
        const int openness = 1 + row % 15;
        quint32 mask = 0;
        for (int bit = 0; bit < 32; ++bit)
            mask |= quint32(random.bounded(16) < openness) << bit;
        QTest::addRow("random %d", row) << (row % 2 == 1) << random.generate() << mask;
    }
}

// Every standard identifier, with and without the remote bit, at every
// length that matters and with bytes that match and that miss, and a sample
// of extended ones: the explanation's JSON, read as a script reads it,
// passes exactly what the gateway's own filter passes.
void TestFilterExplain::agreesWithController()
{
    QFETCH(bool, dual);
    QFETCH(quint32, code);
    QFETCH(quint32, mask);
    const protocol::AcceptanceFilter controller{code, mask, dual};
    const Claims claims = filtertest::ReadClaims(filter::ExplanationJson(filter::Explain(controller)));
    QCOMPARE(claims.dual, dual);
    QCOMPARE(claims.filters.size(), std::size_t(dual ? 2 : 1));
    for (const auto &rule : claims.filters)
        CheckStandardSet(rule.standard.ids, "filter");

    for (quint32 id = 0; id < filter::StandardIdCount; ++id)
        for (const protocol::BusFrame &frame : StandardFrames(controller, id))
            if (claims.Pass(frame) != controller.Accepts(frame))
                QFAIL(qPrintable(Describe(frame) + (controller.Accepts(frame) ? " passes" : " does not pass")));

    const std::vector<quint32> extended = ExtendedSample(claims);
    for (const quint32 id : extended) {
        for (const protocol::BusFrame &frame : {Frame(true, false, 8, id, 0x11, 0x22), Frame(true, true, 0, id)}) {
            if (claims.Pass(frame) != controller.Accepts(frame))
                QFAIL(qPrintable(Describe(frame) + (controller.Accepts(frame) ? " passes" : " does not pass")));
        }
        for (const auto &rule : claims.filters)
            if (rule.extended.ids.rangesListed)
                QCOMPARE(rule.extended.ids.RangesHold(id), rule.extended.ids.PatternsHold(id));
    }
    if (!dual)
        return;

    // Together: which identifiers pass data frames whatever they carry,
    // which only when filter 1 passes their first byte, which remote frames.
    const auto &together = claims.together;
    CheckStandardSet(together.ids, "together");
    CheckStandardSet(together.anyData, "any data");
    CheckStandardSet(together.checkedData, "checked data");
    CheckStandardSet(together.remote, "remote");
    const auto &check = claims.filters[0].standard.first;
    for (quint32 id = 0; id < filter::StandardIdCount; ++id) {
        QCOMPARE(together.remote.standard.test(id), ControllerPasses(controller, id, true));
        bool any = false;
        for (const protocol::BusFrame &frame : StandardFrames(controller, id)) {
            any = any || controller.Accepts(frame);
            if (frame.remote)
                continue;
            const bool byteChecked = frame.DataBytes() > 0 && check && !check->Passes(frame.data[0]);
            const bool claimed = together.anyData.standard.test(id)
                || (together.checkedData.standard.test(id) && !byteChecked);
            if (claimed != controller.Accepts(frame))
                QFAIL(qPrintable(QStringLiteral("together: ") + Describe(frame)));
        }
        QCOMPARE(together.ids.standard.test(id), any);
    }
    for (const quint32 id : extended) {
        QCOMPARE(together.extended.PatternsHold(id), controller.Accepts(Frame(true, false, 8, id)));
        if (together.extended.rangesListed)
            QCOMPARE(together.extended.RangesHold(id), together.extended.PatternsHold(id));
    }
}

void TestFilterExplain::vectors_data()
{
    QTest::addColumn<QString>("line");
    QFile file(QStringLiteral(ACCEPTANCE_VECTORS));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    int number = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromLatin1(file.readLine()).trimmed();
        ++number;
        if (!text.startsWith(QLatin1Char('#')) && !text.startsWith(QLatin1String("mode,")))
            QTest::addRow("line %d", number) << text;
    }
}

// The controller's vectors, decided by the explanation of their setting.
void TestFilterExplain::vectors()
{
    QFETCH(QString, line);
    const QStringList f = line.split(QLatin1Char(','));
    QCOMPARE(f.size(), 9);
    const protocol::AcceptanceFilter controller{f[1].toUInt(nullptr, 16), f[2].toUInt(nullptr, 16),
                                                f[0] == QLatin1String("dual")};
    const QByteArray data = QByteArray::fromHex(f[7].toLatin1());
    const protocol::BusFrame frame = Frame(f[3] == QLatin1String("1"), f[4] == QLatin1String("1"), f[5].toInt(),
                                           f[6].toUInt(nullptr, 16), std::uint8_t(data[0]), std::uint8_t(data[1]));
    const Claims claims = filtertest::ReadClaims(filter::ExplanationJson(filter::Explain(controller)));
    QCOMPARE(claims.Pass(frame), f[8] == QLatin1String("1"));
}

void TestFilterExplain::text_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single, one standard id, data frames")
        << false << 0x24600000u << 0x000FFFFFu
        << QStringLiteral("mode single, code 24600000, mask 000FFFFF\n"
           "standard: 0x123; data frames only\n"
           "extended: pattern 048[110x]xxxx (131072 ids: 0x048C0000-0x048DFFFF); data and remote frames\n"
           "(in a pattern x is any hex digit, and a digit in brackets is written bit by bit, x any bit)\n");
    QTest::newRow("single, everything free")
        << false << 0x00000000u << 0xFFFFFFFFu
        << QStringLiteral("mode single, code 00000000, mask FFFFFFFF\n"
           "standard: all 2048; data and remote frames\n"
           "extended: all 536870912; data and remote frames\n");
    QTest::newRow("single, both data bytes, extended as a pattern")
        << false << 0x24601122u << 0x000F0000u
        << QStringLiteral("mode single, code 24601122, mask 000F0000\n"
           "standard: 0x123; data frames only, whose first byte is 0x11 and second byte is 0x22 "
           "(with 1 data byte only the first is checked, with none neither)\n"
           "extended: pattern 048[110x][xxx0]224 (16 ids); data frames only\n"
           "(in a pattern x is any hex digit, and a digit in brackets is written bit by bit, x any bit)\n");
    QTest::newRow("single, half of the first byte")
        << false << 0x80005500u << 0x7FEF0FFFu
        << QStringLiteral("mode single, code 80005500, mask 7FEF0FFF\n"
           "standard: 0x400-0x7FF (1024 ids); data frames only, whose first byte matches 5x "
           "(a frame without data bytes passes unchecked)\n"
           "extended: pattern 1xx[xx0x][xxx0][101x]xx (8388608 ids); data and remote frames\n"
           "(in a pattern x is any hex digit, and a digit in brackets is written bit by bit, x any bit)\n");
    QTest::newRow("dual, first byte on filter 1")
        << true << 0x24656425u << 0x00000000u
        << QStringLiteral("mode dual, code 24656425, mask 00000000\n"
           "filter 1:\n"
           "  standard: 0x123; data frames only, whose first byte is 0x55 (a frame without data bytes passes unchecked)\n"
           "  extended: pattern 048C[101x]xxx (8192 ids: 0x048CA000-0x048CBFFF); data and remote frames\n"
           "filter 2:\n"
           "  standard: 0x321; data frames only\n"
           "  extended: pattern 0C84[101x]xxx (8192 ids: 0x0C84A000-0x0C84BFFF); data and remote frames\n"
           "together:\n"
           "  standard: 0x123, 0x321 (2 ids)\n"
           "    data frames, any data: 0x321\n"
           "    data frames whose first byte is 0x55, or without data bytes: 0x123\n"
           "    remote frames: none\n"
           "  extended: patterns 048C[101x]xxx or 0C84[101x]xxx (16384 ids: 0x048CA000-0x048CBFFF, "
           "0x0C84A000-0x0C84BFFF); data and remote frames\n"
           "(in a pattern x is any hex digit, and a digit in brackets is written bit by bit, x any bit)\n");
}

void TestFilterExplain::text()
{
    QFETCH(bool, dual);
    QFETCH(quint32, code);
    QFETCH(quint32, mask);
    QFETCH(QString, expected);
    QCOMPARE(filter::ExplanationText(filter::Explain({code, mask, dual})), expected);
}

QTEST_GUILESS_MAIN(TestFilterExplain)
#include "tst_filterexplain.moc"
