// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParseIds.h"

#include <QTest>

class TestParseIds : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestParseIds::parse_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("low");
    QTest::addColumn<quint32>("high");
    const auto good = [](const char *word, bool extended, quint32 low, quint32 high) {
        QTest::addRow("%s %s", extended ? "ext" : "std", word) << QString::fromLatin1(word) << extended << true << low << high;
    };
    const auto bad = [](const char *word, bool extended) {
        QTest::addRow("%s %s refused", extended ? "ext" : "std", word) << QString::fromLatin1(word) << extended << false << 0u << 0u;
    };
    good("123", false, 0x123, 0x123);
    good("0x7ff", false, 0x7FF, 0x7FF);
    good("0X7Ff", false, 0x7FF, 0x7FF);
    good("000000000000123", false, 0x123, 0x123);
    good("100-17F", false, 0x100, 0x17F);
    good("0x100-0x17f", false, 0x100, 0x17F);
    good("5-5", false, 5, 5);
    good("1FFFFFFF", true, 0x1FFFFFFF, 0x1FFFFFFF);
    good("0-1FFFFFFF", true, 0, 0x1FFFFFFF);
    bad("800", false);
    bad("1-800", false);
    bad("20000000", true);
    bad("100000000", true); // nine digits: must not wrap round to 0
    bad("1000000000000007", true);
    bad("17F-100", false);
    bad("", false);
    bad("0x", false);
    bad("-", false);
    bad("100-", false);
    bad("-100", false);
    bad("1-2-3", false);
    bad(" 123", false);
    bad("123 ", false);
    bad("+123", false);
    bad("12G", false);
    bad("0x0x1", false);
    bad("１２３", false); // full-width digits
}

void TestParseIds::parse()
{
    QFETCH(QString, word);
    QFETCH(bool, extended);
    QFETCH(bool, valid);
    QFETCH(quint32, low);
    QFETCH(quint32, high);
    const std::optional<filter::IdRange> range = filter::ParseIdRange(word, extended);
    QCOMPARE(range.has_value(), valid);
    if (valid) {
        QCOMPARE(range->low, low);
        QCOMPARE(range->high, high);
    }
}

QTEST_GUILESS_MAIN(TestParseIds)
#include "tst_parseids.moc"
