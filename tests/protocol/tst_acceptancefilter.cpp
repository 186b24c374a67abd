// SPDX-License-Identifier: GPL-3.0-or-later
#include "AcceptanceFilter.h"
#include "AcceptanceReference.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <array>

namespace {

using testsupport::ReferenceAccepts;

protocol::BusFrame Frame(bool extended, bool remote, int dlc, quint32 id, const QByteArray &data = {})
{
    protocol::BusFrame frame;
    frame.extended = extended;
    frame.remote = remote;
    frame.dlc = std::uint8_t(dlc);
    frame.id = id;
    for (int i = 0; i < qMin(int(data.size()), 8); ++i)
        frame.data[std::size_t(i)] = std::uint8_t(data[i]);
    return frame;
}

} // namespace

class TestAcceptanceFilter : public QObject {
    Q_OBJECT
private slots:
    void decisions_data();
    void decisions();
    void vectors_data();
    void vectors();
    void againstSecondFormulation();
};

void TestAcceptanceFilter::decisions_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("dlc");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("accepted");
    const QByteArray none;
    const auto bytes = [](const char *hex) { return QByteArray::fromHex(hex); };

    // Single filter, 24600000/000FFFFF: standard 0x123 data frames, RTR 0.
    QTest::newRow("single std 123 data, any data") << false << 0x24600000u << 0x000FFFFFu << false << false << 8 << 0x123u << bytes("DEADBEEF01020304") << true;
    QTest::newRow("single std 123 remote: RTR differs") << false << 0x24600000u << 0x000FFFFFu << false << true << 0 << 0x123u << none << false;
    QTest::newRow("single std 124") << false << 0x24600000u << 0x000FFFFFu << false << false << 0 << 0x124u << none << false;
    QTest::newRow("single ext 048C0000, lowest that passes") << false << 0x24600000u << 0x000FFFFFu << true << false << 8 << 0x048C0000u << none << true;
    QTest::newRow("single ext 048DFFFF, highest that passes") << false << 0x24600000u << 0x000FFFFFu << true << false << 8 << 0x048DFFFFu << none << true;
    QTest::newRow("single ext 048BFFFF") << false << 0x24600000u << 0x000FFFFFu << true << false << 8 << 0x048BFFFFu << none << false;
    QTest::newRow("single ext 048E0000") << false << 0x24600000u << 0x000FFFFFu << true << false << 8 << 0x048E0000u << none << false;

    // Single filter, C6D78880/00000007: set for extended 0x18DAF110, RTR free.
    QTest::newRow("single ext 18DAF110 data") << false << 0xC6D78880u << 0x00000007u << true << false << 8 << 0x18DAF110u << none << true;
    QTest::newRow("single ext 18DAF110 remote") << false << 0xC6D78880u << 0x00000007u << true << true << 0 << 0x18DAF110u << none << true;
    QTest::newRow("single ext 18DAF111") << false << 0xC6D78880u << 0x00000007u << true << false << 8 << 0x18DAF111u << none << false;
    QTest::newRow("single: std remote 636 passes an extended filter") << false << 0xC6D78880u << 0x00000007u << false << true << 0 << 0x636u << none << true;
    QTest::newRow("single: std data 636 does not (RTR)") << false << 0xC6D78880u << 0x00000007u << false << false << 0 << 0x636u << none << false;

    // Single filter, standard 0x123 with data bytes 11 22 required.
    const quint32 code = 0x24601122, mask = 0x000F0000;
    QTest::newRow("data 11 22, dlc 2") << false << code << mask << false << false << 2 << 0x123u << bytes("1122") << true;
    QTest::newRow("data 11 23, dlc 2") << false << code << mask << false << false << 2 << 0x123u << bytes("1123") << false;
    QTest::newRow("dlc 1: byte 2 not compared") << false << code << mask << false << false << 1 << 0x123u << bytes("11FF") << true;
    QTest::newRow("dlc 1: byte 1 compared") << false << code << mask << false << false << 1 << 0x123u << bytes("12") << false;
    QTest::newRow("dlc 0: no byte compared") << false << code << mask << false << false << 0 << 0x123u << bytes("FFFF") << true;
    QTest::newRow("dlc 9 carries eight bytes") << false << code << mask << false << false << 9 << 0x123u << bytes("1122") << true;
    QTest::newRow("dlc 15, byte 2 wrong") << false << code << mask << false << false << 15 << 0x123u << bytes("1133") << false;
    QTest::newRow("remote dlc 2 carries no bytes") << false << 0x24701122u << mask << false << true << 2 << 0x123u << bytes("FFFF") << true;

    // Dual filter, standard: filter 1 with data byte 1 = 55, filter 2 on 0x321.
    const quint32 dualCode = 0x24656425, dualMask = 0x00000000;
    QTest::newRow("dual std filter 1, byte 55") << true << dualCode << dualMask << false << false << 1 << 0x123u << bytes("55") << true;
    QTest::newRow("dual std filter 1, byte 56") << true << dualCode << dualMask << false << false << 1 << 0x123u << bytes("56") << false;
    QTest::newRow("dual std filter 1, dlc 0 skips the byte") << true << dualCode << dualMask << false << false << 0 << 0x123u << none << true;
    QTest::newRow("dual std filter 2, 321 any data") << true << dualCode << dualMask << false << false << 8 << 0x321u << bytes("FF") << true;
    QTest::newRow("dual std filter 2, 321 remote") << true << dualCode << dualMask << false << true << 0 << 0x321u << none << false;
    QTest::newRow("dual std neither, 322") << true << dualCode << dualMask << false << false << 0 << 0x322u << none << false;

    // Dual filter, extended: identifier bits 28..13 against either half.
    QTest::newRow("dual ext filter 1, 0x048C0000 block") << true << 0x24600000u << 0x00000000u << true << false << 8 << 0x048C1FFFu << none << true;
    QTest::newRow("dual ext filter 2, remote too") << true << 0x00002460u << 0x00000000u << true << true << 0 << 0x048C0000u << none << true;
    QTest::newRow("dual ext bit 13 differs") << true << 0x24600000u << 0x00000000u << true << false << 8 << 0x048C2000u << none << false;
}

void TestAcceptanceFilter::decisions()
{
    QFETCH(bool, dual);
    QFETCH(quint32, code);
    QFETCH(quint32, mask);
    QFETCH(bool, extended);
    QFETCH(bool, remote);
    QFETCH(int, dlc);
    QFETCH(quint32, id);
    QFETCH(QByteArray, data);
    QFETCH(bool, accepted);
    const protocol::BusFrame frame = Frame(extended, remote, dlc, id, data);
    QCOMPARE(protocol::AcceptanceFilter({code, mask, dual}).Accepts(frame), accepted);
    QCOMPARE(ReferenceAccepts(dual, code, mask, frame), accepted);
}

void TestAcceptanceFilter::vectors_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("dlc");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("accepted");
    QFile file(QStringLiteral(ACCEPTANCE_VECTORS));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    int line = 0;
    int rows = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromLatin1(file.readLine()).trimmed();
        ++line;
        if (text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1String("mode,")))
            continue;
        const QStringList f = text.split(QLatin1Char(','));
        QCOMPARE(f.size(), 9);
        QTest::addRow("line %d: %s", line, qPrintable(text))
            << (f[0] == QLatin1String("dual")) << f[1].toUInt(nullptr, 16) << f[2].toUInt(nullptr, 16)
            << (f[3] == QLatin1String("1")) << (f[4] == QLatin1String("1")) << f[5].toInt()
            << f[6].toUInt(nullptr, 16) << QByteArray::fromHex(f[7].toLatin1())
            << (f[8] == QLatin1String("1"));
        ++rows;
    }
    QVERIFY(rows > 0);
}

void TestAcceptanceFilter::vectors() { decisions(); }

void TestAcceptanceFilter::againstSecondFormulation()
{
    QRandomGenerator random(20240611);
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 50000; ++round) {
        protocol::BusFrame frame;
        frame.extended = random.bounded(2);
        frame.remote = random.bounded(2);
        frame.dlc = std::uint8_t(random.bounded(16));
        frame.id = random.generate() & (frame.extended ? 0x1FFFFFFFu : 0x7FFu);
        for (auto &byte : frame.data)
            byte = std::uint8_t(random.generate());
        const bool dual = random.bounded(2);
        // Masks from nearly open to nearly closed, so that both outcomes come up.
        quint32 mask = 0;
        const int openness = random.bounded(1, 16);
        for (int bit = 0; bit < 32; ++bit)
            mask |= quint32(random.bounded(16) < openness) << bit;
        const quint32 code = random.generate();
        const bool expected = ReferenceAccepts(dual, code, mask, frame);
        if (protocol::AcceptanceFilter({code, mask, dual}).Accepts(frame) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 %2/%3, %4 %5 dlc %6 id %7 data %8: expected %9")
                                 .arg(dual ? "dual" : "single")
                                 .arg(code, 8, 16, QLatin1Char('0'))
                                 .arg(mask, 8, 16, QLatin1Char('0'))
                                 .arg(frame.extended ? "ext" : "std", frame.remote ? "remote" : "data")
                                 .arg(frame.dlc)
                                 .arg(frame.id, 0, 16)
                                 .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(frame.data.data()), 8).toHex()))
                                 .arg(expected)));
        ++(expected ? accepted : refused);
    }
    QVERIFY(accepted > 1000);
    QVERIFY(refused > 1000);
}

QTEST_GUILESS_MAIN(TestAcceptanceFilter)
#include "tst_acceptancefilter.moc"
