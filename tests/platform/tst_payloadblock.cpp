// SPDX-License-Identifier: GPL-3.0-or-later
#include "PayloadBlock.h"

#include <QTest>
#include <memory>
#include <vector>

// Payloads cut from shared blocks must behave as payloads of their own: the
// right bytes, ended by a zero, untouched by what is done to another, and
// alive after the blocks' cutter is gone.
class TestPayloadBlock : public QObject {
    Q_OBJECT

private slots:
    void payloadsHoldTheirBytes();
    void aWriteTouchesOnlyItsOwnPayload_data();
    void aWriteTouchesOnlyItsOwnPayload();
    void payloadsOutliveTheirCutter();
    void aLentPayloadHoldsNoReference();
};

namespace {

// Payloads of lengths 0..8 in turn, their bytes numbered from the index,
// over several blocks.
std::vector<QByteArray> Cuts(platform::PayloadBlock &payloads, int count, std::vector<QByteArray> *expected)
{
    std::vector<QByteArray> cut;
    for (int i = 0; i < count; ++i) {
        const int length = i % 9;
        std::uint8_t bytes[8];
        for (int b = 0; b < length; ++b)
            bytes[b] = std::uint8_t(i * 8 + b);
        cut.push_back(payloads.Cut(bytes, length).Payload());
        expected->push_back(QByteArray(reinterpret_cast<const char *>(bytes), length));
    }
    return cut;
}

} // namespace

void TestPayloadBlock::payloadsHoldTheirBytes()
{
    platform::PayloadBlock payloads;
    std::vector<QByteArray> expected;
    const std::vector<QByteArray> cut = Cuts(payloads, 5 * platform::PayloadBlock::PerBlock, &expected);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        QCOMPARE(cut[i], expected[i]);
        QCOMPARE(cut[i].constData()[cut[i].size()], '\0');
    }
    const QByteArray zeros = payloads.Cut(nullptr, 8).Payload();
    QCOMPARE(zeros, QByteArray(8, '\0'));
}

void TestPayloadBlock::aWriteTouchesOnlyItsOwnPayload_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("with its neighbours and a copy alive") << true;
    QTest::newRow("alone in its block, written in place") << false;
}

void TestPayloadBlock::aWriteTouchesOnlyItsOwnPayload()
{
    QFETCH(bool, shared);
    platform::PayloadBlock payloads;
    std::vector<QByteArray> expected;
    std::vector<QByteArray> cut = Cuts(payloads, 9, &expected);
    QByteArray written = cut[4];
    QByteArray copy = written;
    if (!shared) {
        cut.clear();
        copy.clear();
        // The cutter moves on to a block of its own.
        Cuts(payloads, platform::PayloadBlock::PerBlock, &expected);
    }
    const QByteArray tail = "appended, longer than the block's room";
    written[0] = 'x';
    written.append(tail);
    const std::uint8_t next[] = {1, 2, 3};
    QCOMPARE(payloads.Cut(next, 3).Payload(), QByteArray("\x01\x02\x03"));
    QCOMPARE(written, "x" + expected[4].mid(1) + tail);
    if (shared)
        QCOMPARE(copy, expected[4]);
    for (std::size_t i = 0; i < cut.size(); ++i)
        QCOMPARE(cut[i], expected[i]);
}

void TestPayloadBlock::payloadsOutliveTheirCutter()
{
    auto payloads = std::make_unique<platform::PayloadBlock>();
    std::vector<QByteArray> expected;
    const std::vector<QByteArray> cut = Cuts(*payloads, 3 * platform::PayloadBlock::PerBlock + 1, &expected);
    payloads.reset();
    for (std::size_t i = 0; i < cut.size(); ++i)
        QCOMPARE(cut[i], expected[i]);
}

void TestPayloadBlock::aLentPayloadHoldsNoReference()
{
    platform::PayloadBlock payloads;
    const std::uint8_t bytes[] = {7, 8};
    const QByteArray kept = payloads.Cut(bytes, 2).Payload();
    QVERIFY(!kept.isDetached()); // the cutter still holds the block
    // Lent payloads made and let go without a copy, until the cutter moves on:
    // then the copy is the block's only holder.
    const std::uint8_t eight[8] = {};
    for (int i = 0; i < platform::PayloadBlock::PerBlock; ++i)
        payloads.Cut(eight, 8);
    QVERIFY(kept.isDetached());
    QCOMPARE(kept, QByteArray("\x07\x08"));
}

QTEST_GUILESS_MAIN(TestPayloadBlock)
#include "tst_payloadblock.moc"
