// SPDX-License-Identifier: GPL-3.0-or-later
#include "AscEvents.h"

#include "Channels.h"
#include "TextCursor.h"

namespace logs {
namespace {

// What an ASC ErrorFrame line tells of an error, as can-utils' asc2log
// gives it: a bus error (CAN_ERR_BUSERROR), with eight bytes of zeros.
constexpr std::uint32_t BusError = 0x80;
// The Flags field of a CANFD line: an FD frame, and a classic remote frame.
constexpr std::uint64_t FdFormatFlag = 0x1000;
constexpr std::uint64_t RemoteFlag = 0x10;

bool Direction(std::string_view word, bool &transmitted)
{
    transmitted = word == "Tx";
    return transmitted || word == "Rx";
}

bool IsErrorFrame(std::string_view word) { return word.substr(0, 10) == "ErrorFrame"; }

// "123" or "1C4D80A7x".
bool Identifier(std::string_view word, int base, LogFrame &frame)
{
    frame.extended = !word.empty() && (word.back() == 'x' || word.back() == 'X');
    if (frame.extended)
        word.remove_suffix(1);
    std::uint64_t id = 0;
    if (!WordNumber(word, base, frame.extended ? 0x1FFFFFFF : 0x7FF, id))
        return false;
    frame.id = std::uint32_t(id);
    return true;
}

// A word of hex digits with an optional x: what a cut line leaves of an
// identifier.
bool LooksLikeIdentifier(std::string_view word)
{
    if (!word.empty() && (word.back() == 'x' || word.back() == 'X'))
        word.remove_suffix(1);
    std::uint64_t ignored = 0;
    return WordNumber(word, 16, ~std::uint64_t(0), ignored);
}

const char *Channel(std::string_view word, AscEvent &event)
{
    std::uint64_t channel = 0;
    if (!WordNumber(word, 10, MaxChannels, channel) || channel == 0)
        return "a channel from 1 to 256 first";
    event.channel = int(channel - 1);
    return nullptr;
}

// An error frame has no direction in a classic line, nor in candump's.
void ErrorFrame(LogFrame &frame)
{
    frame.kind = FrameKind::Error;
    frame.transmitted = false;
    frame.extended = false;
    frame.id = BusError;
    frame.dlc = 8;
    frame.length = 8;
}

const char *DataBytes(TextCursor &cursor, int base, int count, LogFrame &frame)
{
    for (int i = 0; i < count; ++i) {
        std::uint64_t byte = 0;
        const std::string_view word = cursor.Word();
        if (!WordNumber(word, base, 0xFF, byte))
            return word.empty() ? "fewer data bytes than its length" : "a data byte that is none";
        frame.data[std::size_t(i)] = std::uint8_t(byte);
    }
    frame.length = std::uint8_t(count);
    return nullptr;
}

//  1  123x  Rx  d 8 01 02 ...  /  1  123  Tx  r [8]  /  1  ErrorFrame ...
const char *ClassicEvent(TextCursor &cursor, std::string_view channel, int base, AscEvent &event,
                         LogFrame &frame)
{
    const std::string_view id = cursor.Word();
    if (id.empty())
        return "nothing after the channel";
    if (IsErrorFrame(id)) {
        ErrorFrame(frame);
        event.isFrame = true;
        return Channel(channel, event);
    }
    const std::string_view direction = cursor.Word();
    if (!Direction(direction, frame.transmitted)) {
        // A transmit request, a statistic, J1939TP, ...: events of other
        // kinds. A cut frame line is none of them.
        if (direction == "TxRq" || !LooksLikeIdentifier(id))
            return nullptr;
        return direction.empty() ? "nothing after the identifier" : "neither Rx nor Tx after the identifier";
    }
    event.isFrame = true;
    if (const char *why = Channel(channel, event))
        return why;
    if (!Identifier(id, base, frame))
        return "an identifier above 7FF, or above 1FFFFFFF with x";
    const std::string_view type = cursor.Word();
    std::uint64_t dlc = 0;
    if (type == "r" || type == "R") {
        frame.kind = FrameKind::Remote;
        // The requested length, which tools before CANoe 8.5 leave out.
        if (WordNumber(cursor.Word(), base, 15, dlc))
            frame.dlc = std::uint8_t(dlc);
        return nullptr;
    }
    if (type != "d" && type != "D")
        return "neither d nor r after the direction";
    if (!WordNumber(cursor.Word(), base, 64, dlc))
        return "no length code from 0 to F or FD data length after d";
    if (dlc > 15) {
        // python-can before 4.0 wrote an FD frame so, with its data length.
        if (FdLength(FdCode(int(dlc))) != int(dlc))
            return "a data length that no FD frame has";
        frame.fd = true;
        frame.dlc = FdCode(int(dlc));
        return DataBytes(cursor, base, int(dlc), frame);
    }
    frame.dlc = std::uint8_t(dlc);
    return DataBytes(cursor, base, dlc > 8 ? 8 : int(dlc), frame);
}

// CANFD  1 Rx  300  [Name]  BRS ESI DLC DataLength  bytes...  MessageDuration MessageLength Flags ...
const char *FdEvent(TextCursor &cursor, int base, AscEvent &event, LogFrame &frame)
{
    event.isFrame = true;
    if (const char *why = Channel(cursor.Word(), event))
        return why;
    if (!Direction(cursor.Word(), frame.transmitted))
        return "neither Rx nor Tx after the channel";
    const std::string_view id = cursor.Word();
    if (IsErrorFrame(id)) {
        ErrorFrame(frame);
        return nullptr;
    }
    if (!Identifier(id, base, frame))
        return "an identifier above 7FF, or above 1FFFFFFF with x";
    std::string_view word = cursor.Word();
    // A symbolic name stands before BRS where there is one.
    if (!word.empty() && (word[0] < '0' || word[0] > '9'))
        word = cursor.Word();
    std::uint64_t brs = 0;
    std::uint64_t esi = 0;
    std::uint64_t dlc = 0;
    std::uint64_t length = 0;
    if (!WordNumber(word, 10, 1, brs) || !WordNumber(cursor.Word(), 10, 1, esi))
        return "BRS and ESI not 0 or 1";
    if (!WordNumber(cursor.Word(), base, 15, dlc) || !WordNumber(cursor.Word(), 10, 64, length))
        return "no length code from 0 to F and data length up to 64";
    if (const char *why = DataBytes(cursor, base, int(length), frame))
        return why;
    std::uint64_t duration = 0;
    std::uint64_t bits = 0;
    std::uint64_t flags = 0;
    const bool flagsGiven = WordNumber(cursor.Word(), 10, ~std::uint64_t(0), duration) &&
                            WordNumber(cursor.Word(), 10, ~std::uint64_t(0), bits) &&
                            WordNumber(cursor.Word(), 16, ~std::uint64_t(0), flags);
    // A CANFD line holds classic frames of up to 8 bytes too, which its
    // flags tell; without them, a data length of 0 after a length code above
    // 0 is a remote frame.
    const bool classic = length <= 8 && (flagsGiven ? !(flags & FdFormatFlag) : length == 0 && dlc > 0);
    if (classic) {
        // The length code where it says more than the data (9 to F for 8
        // bytes), as a classic line holds it.
        frame.dlc = std::uint8_t(dlc > 8 && length == 8 ? dlc : length);
        if (!flagsGiven || (flags & RemoteFlag) != 0) {
            frame.dlc = std::uint8_t(dlc);
            frame.kind = FrameKind::Remote;
            frame.length = 0;
        }
        return nullptr;
    }
    if (FdLength(FdCode(int(length))) != int(length))
        return "a data length that no FD frame has";
    frame.fd = true;
    frame.bitRateSwitch = brs == 1;
    frame.errorState = esi == 1;
    frame.dlc = FdCode(int(length));
    return nullptr;
}

} // namespace

const char *ReadAscEvent(std::string_view line, int base, AscEvent &event, LogFrame &frame)
{
    TextCursor cursor(line);
    event.isFrame = false;
    if (!WordSeconds(cursor.Word(), event.seconds, event.nanos))
        return "no time of the form 1.500";
    frame.kind = FrameKind::Data;
    frame.extended = frame.fd = frame.bitRateSwitch = frame.errorState = frame.transmitted = false;
    frame.id = 0;
    frame.dlc = frame.length = 0;
    frame.data.fill(0);
    const std::string_view first = cursor.Word();
    if (first.empty())
        return "nothing after the time";
    if (first == "CANFD")
        return FdEvent(cursor, base, event, frame);
    if (first[0] >= '0' && first[0] <= '9')
        return ClassicEvent(cursor, first, base, event, frame);
    // Start of measurement, CAN 1 Status:..., SV: ...
    return nullptr;
}

} // namespace logs
