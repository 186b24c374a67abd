// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace testsupport {

// A second formulation of the acceptance filter, written from the datasheet's
// figures rather than from shifts, for the tests and the fuzz targets to hold
// protocol::AcceptanceFilter against. It needs no Qt, so a fuzz target can ask
// it about every frame at full speed.
namespace acceptance {

// For each acceptance register bit, ACR0.7 first, the frame bit it is
// compared with ("ID10", "RTR", "D1.7" for bit 7 of data byte 1), or "-" when
// the filter does not use it.
constexpr std::string_view SingleStandard =
    "ID10 ID9 ID8 ID7 ID6 ID5 ID4 ID3  ID2 ID1 ID0 RTR - - - -"
    "  D1.7 D1.6 D1.5 D1.4 D1.3 D1.2 D1.1 D1.0  D2.7 D2.6 D2.5 D2.4 D2.3 D2.2 D2.1 D2.0";
constexpr std::string_view SingleExtended =
    "ID28 ID27 ID26 ID25 ID24 ID23 ID22 ID21  ID20 ID19 ID18 ID17 ID16 ID15 ID14 ID13"
    "  ID12 ID11 ID10 ID9 ID8 ID7 ID6 ID5  ID4 ID3 ID2 ID1 ID0 RTR - -";
constexpr std::string_view DualStandard1 =
    "ID10 ID9 ID8 ID7 ID6 ID5 ID4 ID3  ID2 ID1 ID0 RTR D1.7 D1.6 D1.5 D1.4"
    "  - - - - - - - -  - - - - D1.3 D1.2 D1.1 D1.0";
constexpr std::string_view DualStandard2 =
    "- - - - - - - -  - - - - - - - -"
    "  ID10 ID9 ID8 ID7 ID6 ID5 ID4 ID3  ID2 ID1 ID0 RTR - - - -";
constexpr std::string_view DualExtended1 =
    "ID28 ID27 ID26 ID25 ID24 ID23 ID22 ID21  ID20 ID19 ID18 ID17 ID16 ID15 ID14 ID13"
    "  - - - - - - - -  - - - - - - - -";
constexpr std::string_view DualExtended2 =
    "- - - - - - - -  - - - - - - - -"
    "  ID28 ID27 ID26 ID25 ID24 ID23 ID22 ID21  ID20 ID19 ID18 ID17 ID16 ID15 ID14 ID13";

// One register bit's name, read: what it compares, and for an identifier
// bit or a data bit, which.
struct Token {
    enum Kind { Unused, Id, Rtr, Data };
    Kind kind = Unused;
    int byte = 0; // Data: 1 or 2
    int bit = 0;  // Id, Data
};
using Layout = std::array<Token, 32>;

constexpr int Number(std::string_view digits)
{
    int value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            throw std::invalid_argument("a register bit's name with a bad number");
        value = value * 10 + (digit - '0');
    }
    return value;
}

constexpr Token ReadToken(std::string_view name)
{
    if (name == "-")
        return {};
    if (name == "RTR")
        return {Token::Rtr, 0, 0};
    if (name.substr(0, 2) == "ID")
        return {Token::Id, 0, Number(name.substr(2))};
    if (name.size() == 4 && name[0] == 'D' && name[2] == '.')
        return {Token::Data, Number(name.substr(1, 1)), Number(name.substr(3))};
    throw std::invalid_argument("a register bit with no name");
}

// A layout's 32 names, in the register's order; anything but 32 does not
// compile where a layout is read as a constant.
constexpr Layout ReadLayout(std::string_view text)
{
    Layout layout{};
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        const std::size_t end = text.find(' ') == std::string_view::npos ? text.size() : text.find(' ');
        if (count == layout.size())
            throw std::invalid_argument("more than 32 register bits");
        layout[count++] = ReadToken(text.substr(0, end));
        text.remove_prefix(end);
    }
    if (count != layout.size())
        throw std::invalid_argument("fewer than 32 register bits");
    return layout;
}

// The frame's bit that a token names, or -1 when the frame does not carry it
// (a data byte beyond those sent).
inline int FrameBit(const Token &token, const protocol::BusFrame &frame)
{
    const int sent = frame.remote ? 0 : (frame.dlc < 8 ? frame.dlc : 8);
    switch (token.kind) {
    case Token::Rtr:
        return frame.remote ? 1 : 0;
    case Token::Id:
        return int(frame.id >> token.bit) & 1;
    case Token::Data:
        if (token.byte > sent)
            return -1;
        return frame.data[std::size_t(token.byte - 1)] >> token.bit & 1;
    case Token::Unused:
        break;
    }
    return -1;
}

inline bool Passes(const Layout &layout, std::uint32_t code, std::uint32_t mask, const protocol::BusFrame &frame)
{
    for (int i = 0; i < 32; ++i) {
        const int bit = 31 - i;
        if (layout[std::size_t(i)].kind == Token::Unused || (mask >> bit & 1))
            continue;
        const int frameBit = FrameBit(layout[std::size_t(i)], frame);
        if (frameBit >= 0 && frameBit != int(code >> bit & 1))
            return false;
    }
    return true;
}

} // namespace acceptance

// Whether a filter of the given mode, code and mask passes frame.
inline bool ReferenceAccepts(bool dual, std::uint32_t code, std::uint32_t mask, const protocol::BusFrame &frame)
{
    using namespace acceptance;
    static constexpr Layout singleStandard = ReadLayout(SingleStandard);
    static constexpr Layout singleExtended = ReadLayout(SingleExtended);
    static constexpr Layout dualStandard1 = ReadLayout(DualStandard1);
    static constexpr Layout dualStandard2 = ReadLayout(DualStandard2);
    static constexpr Layout dualExtended1 = ReadLayout(DualExtended1);
    static constexpr Layout dualExtended2 = ReadLayout(DualExtended2);
    if (!dual)
        return Passes(frame.extended ? singleExtended : singleStandard, code, mask, frame);
    if (frame.extended)
        return Passes(dualExtended1, code, mask, frame) || Passes(dualExtended2, code, mask, frame);
    return Passes(dualStandard1, code, mask, frame) || Passes(dualStandard2, code, mask, frame);
}

} // namespace testsupport
