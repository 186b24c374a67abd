// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrcLine.h"

#include "TrcErrors.h"

#include <algorithm>

namespace logs {
namespace {

// The most columns of a line: nine before the data, 64 bytes of it.
constexpr int MaxTokens = 80;
constexpr int MaxBus = 256;

// Whitespace-separated columns of one line (of up to ByteSource::MaxLine
// bytes), as places in it: left uninitialized, as a line costs a microsecond.
struct Tokens {
    std::string_view line;
    std::uint32_t begin[MaxTokens];
    std::uint32_t size[MaxTokens];
    int count = 0;

    std::string_view operator[](int at) const
    {
        return at >= 0 && at < count ? line.substr(begin[at], size[at]) : std::string_view();
    }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool Split(std::string_view line, Tokens &tokens)
{
    tokens.line = line;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at == line.size())
            break;
        const std::size_t begin = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (tokens.count == MaxTokens)
            return false;
        tokens.begin[tokens.count] = std::uint32_t(begin);
        tokens.size[tokens.count++] = std::uint32_t(at - begin);
    }
    return true;
}

// The value of each hex digit, -1 for other characters.
constexpr std::array<std::int8_t, 256> HexDigits = [] {
    std::array<std::int8_t, 256> digits{};
    for (int c = 0; c < 256; ++c)
        digits[std::size_t(c)] = std::int8_t(c >= '0' && c <= '9'   ? c - '0'
                                             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                    : -1);
    return digits;
}();

int HexDigit(char c) { return HexDigits[std::uint8_t(c)]; }

// A small decimal number of one to three digits.
std::optional<int> Decimal(std::string_view text)
{
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A message number: digits, with the ')' of 1.x.
bool IsNumber(std::string_view text)
{
    if (!text.empty() && text.back() == ')')
        text.remove_suffix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Milliseconds with a fraction, maybe negative, as nanoseconds; digits
// below the nanosecond are dropped. Up to TrcOffsetLimitMicros.
std::optional<std::int64_t> OffsetNanos(std::string_view text)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    std::size_t at = 0;
    std::int64_t millis = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (at == 12)
            return std::nullopt;
        millis = millis * 10 + (text[at] - '0');
    }
    if (at == 0)
        return std::nullopt;
    std::int64_t nanos = 0;
    std::int64_t weight = 100000;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size(); ++at) {
            if (text[at] < '0' || text[at] > '9')
                return std::nullopt;
            nanos += (text[at] - '0') * weight;
            weight /= 10;
        }
    if (at != text.size())
        return std::nullopt;
    const std::int64_t total = millis * 1000000 + nanos;
    return negative ? -total : total;
}

// count bytes of two hex digits from tokens[first] on, the last columns of the line.
bool Bytes(const Tokens &tokens, int first, int count, std::uint8_t *out)
{
    if (first < 0 || tokens.count != first + count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (tokens.size[first + i] != 2)
            return false;
        const char *digits = tokens.line.data() + tokens.begin[first + i];
        const int high = HexDigit(digits[0]);
        const int low = HexDigit(digits[1]);
        if ((high | low) < 0)
            return false;
        out[i] = std::uint8_t(high << 4 | low);
    }
    return true;
}

// An identifier: four digits for 11 bits, more (up to eight) for 29.
const char *Identifier(std::string_view text, LogFrame &frame)
{
    if (text.empty() || text.size() > 8)
        return "no identifier of up to eight hex digits";
    std::uint32_t id = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return "no identifier of up to eight hex digits";
        id = id << 4 | std::uint32_t(digit);
    }
    frame.extended = text.size() > 4;
    if (!frame.extended && id > 0x7FF)
        return "an 11-bit identifier goes up to 7FF";
    if (id > 0x1FFFFFFF)
        return "an extended identifier goes up to 1FFFFFFF";
    frame.id = id;
    return nullptr;
}

TrcLine Bad(const char *reason)
{
    TrcLine line;
    line.reason = reason;
    return line;
}

TrcLine Found(TrcLine::Kind kind, const TrcLine &read)
{
    TrcLine line = read;
    line.kind = kind;
    return line;
}

// An error as 1.x writes it: the kind as identifier, then the direction,
// the error capture code and the two counters.
TrcLine FirstGenerationError(const Tokens &tokens, int first, const TrcLine &read, LogFrame &frame)
{
    std::uint8_t bytes[4];
    if (!Bytes(tokens, first, 4, bytes))
        return Bad("an error line has four bytes");
    TrcError error;
    error.kind = std::uint8_t(frame.id);
    error.sending = bytes[0] == 0;
    error.position = bytes[1] & 0x1F;
    error.receiveCount = bytes[2];
    error.transmitCount = bytes[3];
    FillErrorFrame(error, frame);
    return Found(TrcLine::Frame, read);
}

TrcLine FirstGeneration(const TrcLayout &layout, const Tokens &tokens, const TrcLine &read, LogFrame &frame)
{
    const std::string_view type = tokens[layout.At('T')];
    bool error = false;
    if (layout.At('T') >= 0) {
        if (type == "Warng")
            return Found(TrcLine::NoFrame, read);
        error = type == "Error";
        if (!error && type != "Rx" && type != "Tx")
            return Bad("not a message type (Rx, Tx, Error, Warng)");
        frame.transmitted = type == "Tx";
    }
    // The bus status of 1.0, where it has no type of its own.
    if (tokens[layout.At('I')] == "FFFFFFFF")
        return Found(TrcLine::NoFrame, read);
    if (const char *reason = Identifier(tokens[layout.At('I')], frame))
        return Bad(reason);
    if (layout.At('R') >= 0 && tokens[layout.At('R')].empty())
        return Bad("no reserved column");
    const std::optional<int> code = Decimal(tokens[layout.At('L')]);
    if (!code || *code > 15)
        return Bad("no data length code from 0 to 15");
    const int data = layout.At('D');
    if (tokens[data] == "RTR") {
        if (tokens.count != data + 1)
            return Bad("nothing follows RTR");
        frame.kind = FrameKind::Remote;
        frame.dlc = std::uint8_t(*code);
        return Found(TrcLine::Frame, read);
    }
    if (tokens[data] == "ERROR")
        return FirstGenerationError(tokens, data + 1, read, frame);
    if (error)
        return FirstGenerationError(tokens, data, read, frame);
    frame.dlc = std::uint8_t(*code);
    frame.length = std::uint8_t(std::min(*code, 8));
    if (!Bytes(tokens, data, frame.length, frame.data.data()))
        return Bad("not as many data bytes as the length code says");
    return Found(TrcLine::Frame, read);
}

// An ER record, whose identifier (2.0: also length) may be blank: the
// direction, then the kind, the direction, the position and the counters.
TrcLine ErrorRecord(const TrcLayout &layout, const Tokens &tokens, const TrcLine &read, LogFrame &frame)
{
    int at = std::max(layout.At('T'), layout.At('B')) + 1;
    if (tokens[at] != "Rx" && tokens[at] != "Tx")
        ++at;
    if (tokens[at] != "Rx" && tokens[at] != "Tx")
        return Bad("no Rx or Tx");
    frame.transmitted = tokens[at] == "Tx";
    ++at;
    if (layout.At('R') >= 0 && tokens[at] == "-")
        ++at;
    if (tokens.count - at == 6) {
        if (tokens[at] != "5")
            return Bad("an error record has five bytes");
        ++at;
    }
    std::uint8_t bytes[5];
    if (!Bytes(tokens, at, 5, bytes))
        return Bad("an error record has five bytes");
    TrcError error;
    error.kind = bytes[0];
    error.sending = bytes[1] == 0;
    error.position = bytes[2];
    error.receiveCount = bytes[3];
    error.transmitCount = bytes[4];
    FillErrorFrame(error, frame);
    return Found(TrcLine::Frame, read);
}

TrcLine SecondGeneration(const TrcLayout &layout, const Tokens &tokens, const TrcLine &read, LogFrame &frame)
{
    const std::string_view type = tokens[layout.At('T')];
    if (type == "ER")
        return ErrorRecord(layout, tokens, read, frame);
    frame.fd = type == "FD" || type == "FB" || type == "FE" || type == "BI";
    frame.bitRateSwitch = type == "FB" || type == "BI";
    frame.errorState = type == "FE" || type == "BI";
    if (type == "RR")
        frame.kind = FrameKind::Remote;
    else if (type != "DT" && !frame.fd)
        return Bad("not a record type (DT, FD, FB, FE, BI, RR, ER, ST, EC, EV)");
    if (const char *reason = Identifier(tokens[layout.At('I')], frame))
        return Bad(reason);
    const std::string_view direction = tokens[layout.At('d')];
    if (direction != "Rx" && direction != "Tx")
        return Bad("no Rx or Tx");
    frame.transmitted = direction == "Tx";
    if (layout.At('R') >= 0 && tokens[layout.At('R')].empty())
        return Bad("no reserved column");
    const bool code = layout.At('L') >= 0;
    const std::optional<int> given = Decimal(tokens[code ? layout.At('L') : layout.At('l')]);
    if (!given || *given > (code ? 15 : 64))
        return Bad(code ? "no data length code from 0 to 15" : "no data length from 0 to 64");
    if (frame.kind == FrameKind::Remote) {
        if (*given > 15)
            return Bad("a remote frame's length code goes up to 15");
        frame.dlc = std::uint8_t(*given);
    } else if (frame.fd) {
        frame.dlc = code ? std::uint8_t(*given) : FdCode(*given);
        frame.length = std::uint8_t(FdLength(frame.dlc));
        if (!code && frame.length != *given)
            return Bad("no length that a CAN FD frame has");
    } else {
        if (!code && *given > 8)
            return Bad("a CAN frame has up to eight bytes");
        frame.dlc = std::uint8_t(*given);
        frame.length = std::uint8_t(std::min(*given, 8));
    }
    if (!Bytes(tokens, layout.At('D'), frame.length, frame.data.data()))
        return Bad("not as many data bytes as the length says");
    return Found(TrcLine::Frame, read);
}

} // namespace

std::string_view TrcVersionName(TrcVersion version)
{
    static constexpr std::string_view Names[] = {"1.0", "1.1", "1.2", "1.3", "2.0", "2.1"};
    return Names[int(version)];
}

std::optional<TrcLayout> TrcLayout::Of(TrcVersion version, std::string_view columns)
{
    static constexpr std::string_view Defaults[] = {"N,O,I,L,D",   "N,O,T,I,L,D",   "N,O,B,T,I,L,D",
                                                    "N,O,B,T,I,R,L,D", "N,O,T,I,d,l,D", "N,O,T,B,I,d,R,L,D"};
    if (version < TrcVersion::V2_0 || columns.empty())
        columns = Defaults[int(version)];
    TrcLayout layout;
    layout.version = version;
    layout.at.fill(-1);
    std::int8_t place = 0;
    for (std::size_t at = 0; at <= columns.size(); ++place) {
        const std::size_t comma = std::min(columns.find(',', at), columns.size());
        std::string_view name = columns.substr(at, comma - at);
        while (!name.empty() && IsBlank(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && IsBlank(name.back()))
            name.remove_suffix(1);
        const int letter = name.size() == 1 ? Index(name[0]) : -1;
        if (letter < 0 || layout.at[std::size_t(letter)] >= 0 || layout.At('D') >= 0)
            return std::nullopt;
        layout.at[std::size_t(letter)] = place;
        at = comma + 1;
    }
    const bool needed = layout.At('O') >= 0 && layout.At('I') >= 0 && layout.At('D') >= 0 &&
                        (layout.At('L') >= 0) != (layout.At('l') >= 0);
    if (!needed || (!layout.FirstGeneration() && (layout.At('T') < 0 || layout.At('d') < 0)))
        return std::nullopt;
    return layout;
}

TrcLine ParseTrcLine(const TrcLayout &layout, std::string_view line, LogFrame &frame)
{
    Tokens tokens;
    if (!Split(line, tokens))
        return Bad("more columns than a message line has");
    if (layout.At('N') >= 0 && !IsNumber(tokens[layout.At('N')]))
        return Bad("no message number");
    TrcLine read;
    const std::optional<std::int64_t> offset = OffsetNanos(tokens[layout.At('O')]);
    if (!offset)
        return Bad("no time offset in milliseconds");
    read.offsetNanos = *offset;
    // A bus status, an error counter change, an event (whose bus may be
    // "-", for all).
    const std::string_view type = tokens[layout.At('T')];
    if (!layout.FirstGeneration() && (type == "ST" || type == "EC" || type == "EV"))
        return Found(TrcLine::NoFrame, read);
    if (layout.At('B') >= 0) {
        const std::optional<int> bus = Decimal(tokens[layout.At('B')]);
        if (!bus || *bus < 1 || *bus > MaxBus)
            return Bad("no bus from 1 to 256");
        read.bus = *bus;
    }
    frame = LogFrame{};
    return layout.FirstGeneration() ? FirstGeneration(layout, tokens, read, frame)
                                    : SecondGeneration(layout, tokens, read, frame);
}

} // namespace logs
