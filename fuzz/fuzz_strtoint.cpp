// SPDX-License-Identifier: GPL-3.0-or-later
// A number field's text through the integer conversion of the form programs,
// and through the tester's identifier and data fields, which put "0x" in
// front of what the user typed. The conversion is checked against a second,
// independent reading of its grammar.

#include "Check.h"
#include "Exceptions.h"
#include "FrameComposer.h"
#include "TextConvert.h"

#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// Leading blanks, then a signed decimal or a prefixed hexadecimal number
// with at most eight digits after its leading zeros, and nothing after.
std::optional<std::int64_t> Expected(const QString &text)
{
    static const QRegularExpression grammar(QStringLiteral(
        "^ *(?:([+-]?)0*([0-9]{1,11})|(?:\\$|[xX]|0[xX])0*([0-9A-Fa-f]{0,8}))\\z"));
    static const QRegularExpression hexZeros(QStringLiteral("^ *(?:\\$|[xX]|0[xX])0+\\z"));
    const QRegularExpressionMatch match = grammar.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    if (match.capturedLength(2) > 0) {
        const std::int64_t magnitude = match.captured(2).toLongLong();
        const std::int64_t value = match.captured(1) == QStringLiteral("-") ? -magnitude
                                                                             : magnitude;
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return value;
    }
    if (match.capturedLength(3) == 0)
        return hexZeros.match(text).hasMatch() ? std::optional<std::int64_t>(0) : std::nullopt;
    return std::int32_t(match.captured(3).toUInt(nullptr, 16));
}

// The converted value, or the message of the conversion's error.
std::optional<int> Converted(const QString &text, QString &message)
{
    try {
        return platform::StrToInt(text);
    } catch (const platform::EConvertError &e) {
        message = e.Message;
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));

    QString message;
    const std::optional<int> value = Converted(text, message);
    const std::optional<std::int64_t> expected = Expected(text);
    FUZZ_CHECK(value.has_value() == expected.has_value());
    if (value)
        FUZZ_CHECK(*value == *expected);
    else
        FUZZ_CHECK(message == QStringLiteral("'%1' is not a valid integer value").arg(text));

    // The tester's fields: the identifier keeps all 32 bits of what "0x" and
    // the text convert to, the data field gives at most eight bytes; a bad
    // cell names "0x" and the cell.
    const QString prefixed = QStringLiteral("0x") + text;
    const std::optional<std::int64_t> expectedId = Expected(prefixed);
    try {
        const std::uint32_t id = tester::ParseFrameId(text);
        FUZZ_CHECK(expectedId && id == std::uint32_t(*expectedId));
    } catch (const platform::EConvertError &e) {
        FUZZ_CHECK(!expectedId);
        FUZZ_CHECK(e.Message == QStringLiteral("'%1' is not a valid integer value").arg(prefixed));
    }
    try {
        FUZZ_CHECK(tester::ParseDataBytes(text).size() <= 8);
    } catch (const platform::EConvertError &e) {
        FUZZ_CHECK(e.Message.startsWith(QStringLiteral("'0x")));
    }
    return 0;
}
