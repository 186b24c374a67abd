// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcLexer.h"

#include <cctype>

namespace dbc {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Names are letters, digits and underscores; bytes of other scripts are
// taken as letters, as tools write them in names too.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

} // namespace

Lexer::Lexer(std::string_view text) : text(text) { Scan(); }

Token Lexer::Take()
{
    Token taken = std::move(next);
    Scan();
    return taken;
}

// A line ends at LF, CR LF or a lone CR, as the common tools read files of
// either system, and of old Macs.
bool Lexer::LineEndAt(std::size_t position) const
{
    return text[position] == '\n' ||
           (text[position] == '\r' && (position + 1 == text.size() || text[position + 1] != '\n'));
}

void Lexer::Scan()
{
    next = Token{};
    while (at < text.size()) {
        const char c = text[at];
        if (LineEndAt(at)) {
            ++line;
            lineStart = ++at;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++at;
        } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            while (at < text.size() && !LineEndAt(at))
                ++at;
        } else {
            break;
        }
    }
    next.line = line;
    next.column = int(at - lineStart) + 1;
    next.firstOnLine = line != lineOfLastToken;
    if (at >= text.size()) {
        next.kind = Token::End;
        return;
    }
    lineOfLastToken = line;
    const std::size_t start = at;
    const char c = text[at];
    const bool signStartsNumber = (c == '-' || c == '+') && at + 1 < text.size() &&
                                  (IsDigit(text[at + 1]) || text[at + 1] == '.') &&
                                  (start == 0 || !(IsNameChar(text[start - 1]) || text[start - 1] == '.'));
    if (IsDigit(c) || signStartsNumber || (c == '.' && at + 1 < text.size() && IsDigit(text[at + 1]))) {
        if (signStartsNumber)
            ++at;
        if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") {
            at += 2;
            while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])))
                ++at;
        } else {
            while (at < text.size() && (IsDigit(text[at]) || text[at] == '.'))
                ++at;
            if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
                std::size_t exponent = at + 1;
                if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
                    ++exponent;
                if (exponent < text.size() && IsDigit(text[exponent])) {
                    at = exponent;
                    while (at < text.size() && IsDigit(text[at]))
                        ++at;
                }
            }
        }
        // "12abc" is a name that starts with digits, not a number.
        if (at < text.size() && IsNameChar(text[at]) && !signStartsNumber) {
            while (at < text.size() && IsNameChar(text[at]))
                ++at;
            next.kind = Token::Identifier;
        } else {
            next.kind = Token::Number;
        }
        next.text = text.substr(start, at - start);
        return;
    }
    if (IsNameChar(c)) {
        while (at < text.size() && IsNameChar(text[at]))
            ++at;
        next.kind = Token::Identifier;
        next.text = text.substr(start, at - start);
        return;
    }
    if (c == '"') {
        next.kind = Token::String;
        ++at;
        while (at < text.size() && text[at] != '"') {
            if (text[at] == '\\' && at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\\'))
                ++at;
            if (LineEndAt(at)) {
                ++line;
                lineStart = at + 1;
            }
            next.value += text[at++];
        }
        if (at < text.size())
            ++at;
        else
            next.unterminated = true;
        lineOfLastToken = line;
        next.text = text.substr(start, at - start);
        return;
    }
    next.kind = Token::Punctuation;
    next.text = text.substr(at++, 1);
}

} // namespace dbc
