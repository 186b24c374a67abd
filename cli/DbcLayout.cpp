// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcLayout.h"

#include <algorithm>
#include <array>
#include <vector>

namespace cli {
namespace {

constexpr int Columns = 8; // bits 7..0 of a byte, left to right
const std::string Ruler = "+---+---+---+---+---+---+---+---+";

// A bit's place in the table: its byte and its column, 0 for bit 7.
struct Place {
    int byte = 0;
    int column = 0;
};

// Where bit `index` of the signal lies, 0 its least significant.
Place BitPlace(const dbc::Signal &signal, int index)
{
    if (signal.order == dbc::ByteOrder::LittleEndian) {
        const int bit = signal.startBit + index;
        return {bit / 8, 7 - bit % 8};
    }
    // A big-endian signal reads left to right and on into the next byte
    // from its most significant bit, the start bit.
    const int msb = 8 * (signal.startBit / 8) + 7 - signal.startBit % 8;
    const int at = msb + signal.length - 1 - index;
    return {at / 8, at % 8};
}

// The name goes under the signal's last byte, at its last bit there.
Place NamePlace(const dbc::Signal &signal)
{
    return BitPlace(signal, signal.order == dbc::ByteOrder::LittleEndian ? signal.length - 1 : 0);
}

struct Cell {
    std::string text = "   ";
    int signalCount = 0;
};
using Row = std::array<Cell, Columns>;

// Every byte of the message, and more where a signal runs past it.
std::vector<Row> Rows(const dbc::Message &message)
{
    int count = message.size;
    for (const dbc::Signal &signal : message.signalList)
        for (int index : {0, signal.length - 1})
            count = std::max(count, BitPlace(signal, index).byte + 1);
    std::vector<Row> rows(std::size_t(std::max(count, 0)));
    for (const dbc::Signal &signal : message.signalList)
        for (int index = 0; index < signal.length; ++index) {
            const Place place = BitPlace(signal, index);
            Cell &cell = rows[std::size_t(place.byte)][std::size_t(place.column)];
            if (++cell.signalCount > 1)
                cell.text = "XXX";
            else
                cell.text = std::string(index == signal.length - 1 ? "<" : "-") + "-" + (index == 0 ? "x" : "-");
        }
    return rows;
}

// "|<------x|   |...|": a wall between bits unless an arrow goes on
// through it.
std::string RowText(const Row &row)
{
    std::string text;
    char before = ' ';
    for (std::size_t column = 0; column < row.size(); ++column) {
        const std::string &cell = row[column].text;
        char wall = '-';
        if (column == 0 || cell[0] == ' ' || cell[0] == '<')
            wall = '|';
        else if (cell[0] == 'X')
            wall = before == 'X' || before == '-' ? before : '|';
        text += wall + cell;
        before = cell[2];
    }
    return text + "|";
}

// The names under a byte: the rightmost first, each with a bar for every
// name still to come to its left.
std::vector<std::string> NameLines(const dbc::Message &message, int byte, std::size_t margin)
{
    std::vector<std::pair<int, std::string>> names; // column, name
    for (const dbc::Signal &signal : message.signalList)
        if (const Place place = NamePlace(signal); place.byte == byte)
            names.emplace_back(place.column, signal.name);
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    const auto at = [margin](int column) { return margin + 2 + 4 * std::size_t(column); };
    std::vector<std::string> lines;
    for (const auto &[column, name] : names) {
        std::string line = std::string(at(column), ' ') + "+-- " + name;
        for (const auto &other : names)
            if (other.first < column)
                line[at(other.first)] = '|';
        lines.push_back(std::move(line));
    }
    return lines;
}

// "Byte" down the left side, in the middle of the table.
void AddAxis(std::vector<std::string> &lines)
{
    const int tableLines = int(lines.size()) - 3;
    if (tableLines < 5)
        lines.resize(lines.size() + std::size_t(5 - tableLines));
    const std::size_t first = std::size_t(std::max(4, 3 + (tableLines - 4) / 2));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool word = i >= first && i < first + 4;
        lines[i] = (word ? std::string(" ") + "Byte"[i - first] : "  ") + lines[i];
    }
}

} // namespace

std::string LayoutText(const dbc::Message &message)
{
    const std::vector<Row> rows = Rows(message);
    const std::size_t margin = std::to_string(rows.size()).size() + 4;
    const std::string pad(margin, ' ');
    std::vector<std::string> lines{pad + "               Bit", pad, pad + "  7   6   5   4   3   2   1   0",
                                   pad + Ruler};
    for (std::size_t byte = 0; byte < rows.size(); ++byte) {
        std::string number = std::to_string(byte);
        lines.push_back(std::string(margin - 1 - number.size(), ' ') + number + " " + RowText(rows[byte]));
        lines.push_back(pad + Ruler);
        const std::vector<std::string> names = NameLines(message, int(byte), margin);
        lines.insert(lines.end(), names.begin(), names.end());
        if (!names.empty() && byte + 1 < rows.size())
            lines.push_back(pad + Ruler);
    }
    AddAxis(lines);
    std::string text;
    for (std::string &line : lines) {
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

} // namespace cli
