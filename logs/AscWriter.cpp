// SPDX-License-Identifier: GPL-3.0-or-later
#include "AscWriter.h"

#include "AscDate.h"
#include "LocalTime.h"
#include "LogError.h"
#include "TextNumbers.h"

#include <cstring>
#include <string_view>

namespace logs {
namespace {

// The longest line: a CANFD line of 64 bytes and every field at its widest.
constexpr std::size_t MaxLine = 512;
constexpr unsigned FdFormatFlag = 0x1000;
constexpr unsigned BitRateSwitchFlag = 0x2000;
constexpr unsigned ErrorStateFlag = 0x4000;
// The symbolic name's column of a CANFD line, left empty.
constexpr std::string_view NoName = "                                ";

char *Text(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// value in upper-case hex without leading zeros.
char *HexNumber(char *out, std::uint32_t value)
{
    char digits[8];
    int count = 0;
    do {
        digits[count++] = HexDigits[value & 0xF];
        value >>= 4;
    } while (value > 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

char *Identifier(char *out, const LogFrame &frame)
{
    out = HexNumber(out, frame.id);
    if (frame.extended)
        *out++ = 'x';
    return out;
}

const char *Direction(const LogFrame &frame) { return frame.transmitted ? "Tx  " : "Rx  "; }

// "1  123x            Rx   d 8 01 02 03 04 05 06 07 08", as python-can
// writes it; remote frames "r 3", error frames "1  ErrorFrame".
char *ClassicLine(char *out, int channel, const LogFrame &frame)
{
    out = Decimal(out, unsigned(channel), 0);
    out = Text(out, "  ");
    if (frame.kind == FrameKind::Error)
        return Text(out, "ErrorFrame");
    char *idStart = out;
    out = Identifier(out, frame);
    out = Blanks(out, 15 - (out - idStart));
    *out++ = ' ';
    out = Text(out, Direction(frame));
    if (frame.kind == FrameKind::Remote) {
        out = Text(out, " r ");
        *out++ = HexDigits[frame.dlc & 0xF];
        return out;
    }
    const int length = frame.length > 8 ? 8 : frame.length;
    out = Text(out, " d ");
    // A length code above 8 is kept where it carries its eight bytes.
    *out++ = HexDigits[frame.dlc > 8 && length == 8 ? frame.dlc & 0xF : length];
    return HexBytes(out, frame.data.data(), length);
}

// "CANFD   1 Rx       300                                   1 0 9 12 01 ... 0    0     3000 ...",
// as python-can writes it, which asc2log reads: it finds the data after
// " BRS ESI DLC LENGTH " and takes BRS and ESI from the flags.
char *FdLine(char *out, int channel, const LogFrame &frame)
{
    out = Text(out, "CANFD ");
    out = Decimal(out, unsigned(channel), 3);
    *out++ = ' ';
    out = Text(out, Direction(frame));
    *out++ = ' ';
    char id[10];
    const std::ptrdiff_t idLength = Identifier(id, frame) - id;
    out = Blanks(out, 8 - idLength);
    out = Text(out, std::string_view(id, std::size_t(idLength)));
    out = Text(out, "  ");
    out = Text(out, NoName);
    out = Text(out, frame.bitRateSwitch ? " 1" : " 0");
    out = Text(out, frame.errorState ? " 1 " : " 0 ");
    const int length = frame.length > 64 ? 64 : frame.length;
    *out++ = HexDigits[FdCode(length)];
    *out++ = ' ';
    out = Decimal(out, unsigned(length), 2);
    out = HexBytes(out, frame.data.data(), length);
    unsigned flags = FdFormatFlag;
    if (frame.bitRateSwitch)
        flags |= BitRateSwitchFlag;
    if (frame.errorState)
        flags |= ErrorStateFlag;
    // Message duration and length, then the flags, the CRC and the bit
    // timings, which a log of frames does not know.
    out = Text(out, "        0    0     ");
    out = HexNumber(out, flags);
    return Text(out, "        0        0        0        0        0");
}

} // namespace

AscWriter::AscWriter(ByteSink &sink, ChannelMap channels) : sink(sink), channels(std::move(channels)) {}

void AscWriter::Begin(const LogTime &first)
{
    // A reader takes a local time that the end of summer time repeats as
    // its first pass; a start in the second pass is written as the first
    // pass and offsets an hour longer.
    date = first.seconds;
    const std::int64_t firstPass = FromLocal(ToLocal(date));
    if (firstPass < date)
        date = firstPass;
    char text[MaxAscDateChars];
    const std::string_view dated(text, WriteAscDate(text, ToLocal(date)));
    std::string header = "date ";
    header += dated;
    header += "\nbase hex  timestamps absolute\nno internal events logged\nBegin Triggerblock ";
    header += dated;
    header += '\n';
    sink.Write(header.data(), header.size());
    begun = true;
}

int AscWriter::Channel(std::string_view interface)
{
    const std::optional<int> channel = channels.FileChannel(interface);
    if (!channel)
        throw LogError(QString::fromStdString("cannot write " + sink.Name() + ": more than " +
                                              std::to_string(MaxChannels) + " channels"));
    return *channel + 1;
}

namespace {

// The ten digits of seconds that an offset has at most.
constexpr std::int64_t MaxOffsetSeconds = 10000000000;

} // namespace

char *AscWriter::Offset(char *out, const LogTime &time) const
{
    // A frame before the date (one out of order) is written at the date:
    // ASC has no negative offsets.
    const bool before = time.seconds < date;
    out = Decimal(out, before ? 0 : std::uint64_t(time.seconds - date), 4);
    *out++ = '.';
    std::uint32_t micros = before ? 0 : time.nanos / 1000;
    for (int i = 5; i >= 0; --i) {
        out[i] = char('0' + micros % 10);
        micros /= 10;
    }
    out[6] = ' ';
    return out + 7;
}

void AscWriter::Write(const LogFrame &frame)
{
    const int channel = Channel(frame.interface);
    char line[MaxLine];
    char *out = line;
    if (!begun) {
        Begin(frame.time);
        out = Text(Offset(out, frame.time), "Start of measurement\n");
    }
    // An offset's seconds have ten digits at most, as readers take them.
    if (frame.time.seconds - date >= MaxOffsetSeconds)
        throw LogError(QString::fromStdString("cannot write " + sink.Name() + ": a frame " +
                                              std::to_string(frame.time.seconds - date) +
                                              " s after the log's start, more than an ASC offset holds"));
    out = Offset(out, frame.time);
    out = frame.fd && frame.kind == FrameKind::Data ? FdLine(out, channel, frame) : ClassicLine(out, channel, frame);
    *out++ = '\n';
    sink.Write(line, std::size_t(out - line));
}

void AscWriter::Flush() { sink.Flush(); }

void AscWriter::Finish()
{
    if (!begun)
        Begin(LogTime{});
    sink.Write("End TriggerBlock\n", 17);
    sink.Flush();
}

} // namespace logs
