// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace logs {

// Walks the words of one line of a text log, words being runs of anything
// but spaces and tabs. Inline, as a reader calls it for every field of
// every line.
class TextCursor {
public:
    explicit TextCursor(std::string_view line) : at(line.data()), end(line.data() + line.size()) {}

    bool AtEnd()
    {
        SkipSpaces();
        return at == end;
    }
    // The rest of the line from the next word on.
    std::string_view Rest()
    {
        SkipSpaces();
        return {at, std::size_t(end - at)};
    }
    // The next word, empty at the end.
    std::string_view Word()
    {
        SkipSpaces();
        const char *start = at;
        while (at != end && *at != ' ' && *at != '\t')
            ++at;
        return {start, std::size_t(at - start)};
    }
    // Takes the next word where it is word; case-insensitive for ASCII.
    bool Take(std::string_view word)
    {
        SkipSpaces();
        const char *start = at;
        if (!EqualsIgnoringCase(Word(), word)) {
            at = start;
            return false;
        }
        return true;
    }

    static bool EqualsIgnoringCase(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (Lower(a[i]) != Lower(b[i]))
                return false;
        return true;
    }
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

private:
    void SkipSpaces()
    {
        while (at != end && (*at == ' ' || *at == '\t'))
            ++at;
    }

    const char *at;
    const char *end;
};

// text without the UTF-8 byte order mark that some tools write before a
// text log.
inline std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    return text;
}

// The value of a whole word as a number of base 10 or 16 (either case), at
// most limit; false for an empty word, another character or a larger value.
inline bool WordNumber(std::string_view word, int base, std::uint64_t limit, std::uint64_t &value)
{
    if (word.empty() || word.size() > 16)
        return false;
    std::uint64_t got = 0;
    for (const char c : word) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            digit = unsigned((c | 0x20) - 'a' + 10);
        else
            return false;
        got = got * unsigned(base) + digit;
    }
    if (got > limit)
        return false;
    value = got;
    return true;
}

// "12.345": whole seconds of at most 10 digits and 1 to 9 digits of their
// fraction, as nanoseconds.
inline bool WordSeconds(std::string_view word, std::uint64_t &seconds, std::uint32_t &nanos)
{
    const std::size_t point = word.find('.');
    if (point == std::string_view::npos || point == 0 || point > 10 || word.size() - point - 1 < 1 ||
        word.size() - point - 1 > 9)
        return false;
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;
    if (!WordNumber(word.substr(0, point), 10, ~std::uint64_t(0), whole) ||
        !WordNumber(word.substr(point + 1), 10, ~std::uint64_t(0), fraction))
        return false;
    for (std::size_t digits = word.size() - point - 1; digits < 9; ++digits)
        fraction *= 10;
    seconds = whole;
    nanos = std::uint32_t(fraction);
    return true;
}

} // namespace logs
