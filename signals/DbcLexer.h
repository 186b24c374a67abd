// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace dbc {

struct Token {
    enum Kind { End, Identifier, Number, String, Punctuation };
    Kind kind = End;
    std::string_view text; // an identifier's or number's characters, the punctuation mark
    std::string value;     // a string's text, escapes resolved
    int line = 1;
    int column = 1;
    bool firstOnLine = false;
    bool unterminated = false; // a string that runs to the end of the file

    bool Is(char mark) const { return kind == Punctuation && text.size() == 1 && text[0] == mark; }
};

// Splits a DBC file's text into tokens, one at a time, so that a file of any
// size costs one token's memory. A sign belongs to a number only where no
// digit or letter stands before it: "-5" and "(1,-5)" are numbers, the "-"
// of "@1-" and of the range "3-5" is a mark.
class Lexer {
public:
    explicit Lexer(std::string_view text);

    const Token &Peek() const { return next; }
    Token Take();

private:
    void Scan();
    bool LineEndAt(std::size_t position) const;

    std::string_view text;
    std::size_t at = 0;
    int line = 1;
    std::size_t lineStart = 0;
    int lineOfLastToken = 0;
    Token next;
};

} // namespace dbc
