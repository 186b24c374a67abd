// SPDX-License-Identifier: GPL-3.0-or-later
// The identifiers and ranges of corvane-cli filter make, and the code and
// mask of filter explain, through their parser, checked against a second,
// independent reading of the grammar. The first byte chooses standard or
// extended identifiers; the rest is the word, as UTF-8.

#include "Check.h"
#include "ParseIds.h"

#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// "0x" or not, then hexadecimal digits of which at most eight after the
// leading zeros, and nothing else.
const QString Number = QStringLiteral("(?:0[xX])?0*([0-9A-Fa-f]{1,8})");

std::uint64_t Value(const QRegularExpressionMatch &match, int group)
{
    return match.captured(group).toULongLong(nullptr, 16);
}

std::optional<filter::IdRange> Expected(const QString &word, bool extended)
{
    static const QRegularExpression grammar(QStringLiteral("\\A%1(?:-%1)?\\z").arg(Number));
    const QRegularExpressionMatch match = grammar.match(word);
    if (!match.hasMatch())
        return std::nullopt;
    const std::uint64_t highest = extended ? 0x1FFFFFFF : 0x7FF;
    const std::uint64_t low = Value(match, 1);
    const std::uint64_t high = match.capturedLength(2) > 0 ? Value(match, 2) : low;
    if (low > high || high > highest)
        return std::nullopt;
    return filter::IdRange{std::uint32_t(low), std::uint32_t(high)};
}

std::optional<std::uint32_t> ExpectedRegister(const QString &word)
{
    static const QRegularExpression grammar(QStringLiteral("\\A%1\\z").arg(Number));
    const QRegularExpressionMatch match = grammar.match(word);
    if (!match.hasMatch())
        return std::nullopt;
    return std::uint32_t(Value(match, 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool extended = data[0] & 1;
    const QString word = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const std::optional<filter::IdRange> range = filter::ParseIdRange(word, extended);
    const std::optional<filter::IdRange> expected = Expected(word, extended);
    FUZZ_CHECK(range.has_value() == expected.has_value());
    if (range)
        FUZZ_CHECK(*range == *expected);

    const std::optional<std::uint32_t> value = filter::ParseHex(word, 0xFFFFFFFF);
    const std::optional<std::uint32_t> expectedValue = ExpectedRegister(word);
    FUZZ_CHECK(value.has_value() == expectedValue.has_value());
    if (value)
        FUZZ_CHECK(*value == *expectedValue);
    return 0;
}
