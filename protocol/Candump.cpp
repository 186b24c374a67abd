// SPDX-License-Identifier: GPL-3.0-or-later
#include "Candump.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace protocol::candump {
namespace {

constexpr char Hex[] = "0123456789ABCDEF";

char *PutHex(char *out, std::uint32_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = Hex[value & 0xF];
        value >>= 4;
    }
    return out + digits;
}

char *PutByte(char *out, std::uint8_t byte)
{
    out[0] = Hex[byte >> 4];
    out[1] = Hex[byte & 0xF];
    return out + 2;
}

// Writes value in decimal, zero-padded to at least width digits.
char *PutDecimal(char *out, std::uint64_t value, int width)
{
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

int Nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

[[noreturn]] void Fail(std::size_t position, const char *reason) { throw ParseError(position, reason); }

// Why c cannot start or end a data byte.
const char *BadData(char c)
{
    if (c == '.')
        return "a '.' stands only between two data bytes";
    if (c == '_')
        return "a length code after '_' follows only 8 data bytes or R8";
    return "a data byte is two hex digits";
}

// The optional "_X" after 8 data bytes or R8, from position at, to the end.
void ParseLengthCode(std::string_view text, std::size_t at, BusFrame &frame)
{
    if (at == text.size())
        return;
    if (text[at] != '_')
        Fail(at, frame.remote ? "nothing follows the length of a remote frame but a length code after '_'"
                              : "a frame carries at most 8 data bytes");
    const int code = at + 1 < text.size() ? Nibble(text[at + 1]) : -1;
    if (code < 9)
        Fail(at + 1, "after '_' comes a length code from 9 to F");
    if (at + 2 != text.size())
        Fail(at + 2, "nothing follows the length code");
    frame.dlc = std::uint8_t(code);
}

void ParseRemote(std::string_view text, std::size_t at, BusFrame &frame)
{
    frame.remote = true;
    if (at == text.size())
        return;
    if (text[at] < '0' || text[at] > '8')
        Fail(at, "the length of a remote frame is one digit from 0 to 8");
    frame.dlc = std::uint8_t(text[at] - '0');
    if (frame.dlc != 8 && at + 1 != text.size())
        Fail(at + 1, "nothing follows the length of a remote frame");
    ParseLengthCode(text, at + 1, frame);
}

// Up to most data bytes from at into data, as pairs of hex digits with a
// '.' allowed between two; returns their count, at past them.
int ParseBytes(std::string_view text, std::size_t &at, std::uint8_t *data, int most)
{
    int count = 0;
    bool afterDot = false;
    while (at < text.size() && count < most) {
        if (text[at] == '.' && count > 0 && !afterDot) {
            afterDot = true;
            ++at;
            continue;
        }
        const int high = Nibble(text[at]);
        if (high < 0)
            Fail(at, BadData(text[at]));
        const int low = at + 1 < text.size() ? Nibble(text[at + 1]) : -1;
        if (low < 0)
            Fail(at + 1, at + 1 < text.size() ? BadData(text[at + 1]) : BadData(0));
        data[count++] = std::uint8_t(high << 4 | low);
        afterDot = false;
        at += 2;
    }
    if (afterDot)
        Fail(at - 1, BadData('.'));
    return count;
}

void ParseData(std::string_view text, std::size_t at, BusFrame &frame)
{
    const int count = ParseBytes(text, at, frame.data.data(), 8);
    frame.dlc = std::uint8_t(count);
    if (count < 8)
        return;
    ParseLengthCode(text, at, frame);
}

// The flags digit and the data after "##", from at to the end.
void ParseFd(std::string_view text, std::size_t at, FdData &fd)
{
    const int flags = at < text.size() ? Nibble(text[at]) : -1;
    if (flags < 0)
        Fail(at, "after '##' comes one hex digit of CAN FD flags (1: bit rate switch, 2: error state)");
    fd.flags = std::uint8_t(flags);
    const std::size_t dataStart = ++at;
    const int count = ParseBytes(text, at, fd.data.data(), 64);
    if (at != text.size())
        Fail(at, "a CAN FD frame carries at most 64 data bytes");
    static constexpr int Longer[] = {12, 16, 20, 24, 32, 48, 64};
    if (count > 8 && std::find(std::begin(Longer), std::end(Longer), count) == std::end(Longer))
        Fail(dataStart, "a CAN FD frame carries 0 to 8, 12, 16, 20, 24, 32, 48 or 64 data bytes");
    fd.length = std::uint8_t(count);
}

// The identifier and '#' at the start of text into frame; returns the
// position after the '#'. Where error is given, an identifier of 8 digits
// with ErrorFlag set is an error frame's, and *error tells which.
std::size_t ParseIdentifier(std::string_view text, BusFrame &frame, bool *error = nullptr)
{
    std::size_t digits = 0;
    std::uint64_t id = 0;
    while (digits < text.size() && Nibble(text[digits]) >= 0) {
        if (digits < 9)
            id = id << 4 | std::uint64_t(Nibble(text[digits]));
        ++digits;
    }
    if ((digits != 3 && digits != 8) || digits == text.size() || text[digits] != '#')
        Fail(digits > 8 ? 8 : digits, "an identifier is 3 hex digits (standard) or 8 (extended), then '#'");
    frame.extended = digits == 8;
    if (error)
        *error = frame.extended && (id & ~std::uint64_t(0x1FFFFFFF)) == ErrorFlag;
    if (error && *error)
        id &= 0x1FFFFFFF;
    if (frame.extended ? id > 0x1FFFFFFF : id > 0x7FF)
        Fail(0, frame.extended ? "an extended identifier goes up to 1FFFFFFF" : "a standard identifier goes up to 7FF");
    frame.id = std::uint32_t(id);
    return digits + 1;
}

// A classic frame's data or remote mark, from at to the end.
void ParseClassic(std::string_view text, std::size_t at, BusFrame &frame)
{
    if (at < text.size() && (text[at] == 'R' || text[at] == 'r'))
        ParseRemote(text, at + 1, frame);
    else
        ParseData(text, at, frame);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The run of characters from at up to the next blank or the end.
std::string_view Word(std::string_view line, std::size_t at)
{
    std::size_t end = at;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    return line.substr(at, end - at);
}

std::size_t SkipBlanks(std::string_view line, std::size_t at)
{
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    return at;
}

} // namespace

std::size_t WriteFrame(char *out, const BusFrame &frame, LengthCode code)
{
    char *end = PutHex(out, frame.id, frame.extended ? 8 : 3);
    *end++ = '#';
    if (frame.remote) {
        *end++ = 'R';
        if (frame.dlc > 0)
            *end++ = Hex[frame.dlc > 8 ? 8 : frame.dlc];
    } else {
        for (int i = 0; i < frame.DataBytes(); ++i)
            end = PutByte(end, frame.data[std::size_t(i)]);
    }
    if (frame.dlc > 8 && code == LengthCode::Raw) {
        *end++ = '_';
        *end++ = Hex[frame.dlc & 0xF];
    }
    return std::size_t(end - out);
}

std::size_t WriteErrorFrame(char *out, const BusFrame &frame)
{
    BusFrame flagged = frame;
    flagged.extended = true;
    flagged.remote = false;
    flagged.id = (frame.id & 0x1FFFFFFF) | ErrorFlag;
    return WriteFrame(out, flagged, LengthCode::AsLength);
}

std::size_t WriteScreen(char *out, const BusFrame &frame, bool indent, LengthCode code)
{
    std::memset(out, ' ', 15);
    std::size_t at = 0;
    if (frame.extended) {
        PutHex(out, frame.id, 8);
        at = 10;
    } else if (indent) {
        PutHex(out + 5, frame.id, 3);
        at = 10;
    } else {
        PutHex(out, frame.id, 3);
        at = 5;
    }
    if (frame.dlc > 8 && code == LengthCode::Raw) {
        out[at + 1] = '{';
        out[at + 2] = Hex[frame.dlc & 0xF];
        out[at + 3] = '}';
    } else {
        out[at + 1] = '[';
        out[at + 2] = char('0' + (frame.dlc > 8 ? 8 : frame.dlc));
        out[at + 3] = ']';
    }
    at += 5;
    if (frame.remote) {
        static constexpr char Remote[] = " remote request";
        std::memcpy(out + at, Remote, sizeof Remote - 1);
        return at + sizeof Remote - 1;
    }
    char *end = out + at;
    for (int i = 0; i < frame.DataBytes(); ++i) {
        *end++ = ' ';
        end = PutByte(end, frame.data[std::size_t(i)]);
    }
    return std::size_t(end - out);
}

std::size_t WriteTime(char *out, std::uint64_t seconds, std::uint32_t micros, int width)
{
    char *end = out;
    *end++ = '(';
    end = PutDecimal(end, seconds, width);
    *end++ = '.';
    end = PutDecimal(end, micros, 6);
    *end++ = ')';
    *end++ = ' ';
    return std::size_t(end - out);
}

std::size_t WriteFdFrame(char *out, const BusFrame &frame, const FdData &fd)
{
    char *end = PutHex(out, frame.id, frame.extended ? 8 : 3);
    *end++ = '#';
    *end++ = '#';
    *end++ = Hex[fd.flags & 0xF];
    for (int i = 0; i < fd.length; ++i)
        end = PutByte(end, fd.data[std::size_t(i)]);
    return std::size_t(end - out);
}

BusFrame ParseFrame(std::string_view text)
{
    BusFrame frame;
    const std::size_t at = ParseIdentifier(text, frame);
    // The gateway's records carry classic frames only.
    if (at < text.size() && text[at] == '#')
        Fail(at, FdToGateway);
    ParseClassic(text, at, frame);
    return frame;
}

LogLine ParseLine(std::string_view line)
{
    LogLine out;
    // A line end of the other systems.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line[0] != '(')
        Fail(0, "a log line starts with '(' and a time stamp");
    std::size_t at = 1;
    const std::size_t secondsStart = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        if (at - secondsStart >= 19)
            Fail(at, "the time stamp's seconds have at most 19 digits");
        out.seconds = out.seconds * 10 + std::uint64_t(line[at] - '0');
        ++at;
    }
    if (at == secondsStart || at == line.size() || line[at] != '.')
        Fail(at, "a time stamp is seconds, '.' and a fraction");
    const std::size_t fractionStart = ++at;
    std::uint32_t fraction = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        if (at - fractionStart >= 9)
            Fail(at, "the time stamp's fraction has at most 9 digits");
        fraction = fraction * 10 + std::uint32_t(line[at] - '0');
        ++at;
    }
    if (at == fractionStart)
        Fail(at, "a time stamp is seconds, '.' and a fraction");
    for (std::size_t digits = at - fractionStart; digits < 9; ++digits)
        fraction *= 10;
    out.nanos = fraction;
    if (at == line.size() || line[at] != ')')
        Fail(at, "')' closes the time stamp");
    at = SkipBlanks(line, at + 1);
    out.interface = Word(line, at);
    if (out.interface.empty())
        Fail(at, "an interface name follows the time stamp");
    at = SkipBlanks(line, at + out.interface.size());
    const std::string_view frameText = Word(line, at);
    if (frameText.empty())
        Fail(at, "a frame follows the interface name");
    try {
        const std::size_t data = ParseIdentifier(frameText, out.frame, &out.error);
        out.fd = !out.error && data < frameText.size() && frameText[data] == '#';
        if (out.fd)
            ParseFd(frameText, data + 1, out.fdData);
        else
            ParseClassic(frameText, data, out.frame);
    } catch (const ParseError &error) {
        throw ParseError(at + error.Position, error.Reason);
    }
    at = SkipBlanks(line, at + frameText.size());
    // candump -x marks each frame R or T after it.
    at = SkipBlanks(line, at + Word(line, at).size());
    if (at != line.size())
        Fail(at, "one word at most follows the frame");
    return out;
}

} // namespace protocol::candump
