// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "ProtocolError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// can-utils' notations of a frame: the log notation of candump -L and
// cansend ("123#0A0B0C"), candump's screen form and its time stamps. The
// writers fill char buffers and allocate nothing, so that a log keeps up
// with two saturated buses; the readers take what the writers write and what
// can-utils and python-can write.
namespace protocol::candump {

// The most chars a frame takes in either notation, and a time stamp.
constexpr std::size_t MaxFrameChars = 48;
constexpr std::size_t MaxTimeChars = 32;

// How a length code 9 to F shows, the code of a frame that carries 8 data
// bytes: as the length 8, as SocketCAN shows such a frame unless its raw
// length is asked for (and as every reader of candump logs takes it), or as
// the raw code, as candump -8 shows it.
enum class LengthCode { AsLength, Raw };

// "123#0A0B0C", "12345678#", "123#R", "123#R3": an extended identifier has 8
// hex digits, a standard one 3; upper-case data without separators. Raw puts
// a length code above 8 after the eighth byte, or R8, after an underscore
// ("123#1122334455667788_9", "123#R8_C"). Returns the chars written.
std::size_t WriteFrame(char *out, const BusFrame &frame, LengthCode code);

// The screen form: "123   [3]  0A 0B 0C", "1ABCDEF0   [0]  remote request".
// indent puts a standard identifier under the last digits of an extended
// one, as candump does once it has shown an extended frame. The length shown
// is at most 8; Raw shows a length code above 8 in braces ("123   {C}  01 ...").
std::size_t WriteScreen(char *out, const BusFrame &frame, bool indent, LengthCode code);

// "(1702720000.123456) ": the seconds zero-padded to width digits (candump:
// 10 for absolute time, 3 for a delta), then the microseconds.
std::size_t WriteTime(char *out, std::uint64_t seconds, std::uint32_t micros, int width);

// Where a text stops being a frame or a log line, and why; Message is the
// reason.
class ParseError : public protocol::Error {
public:
    ParseError(std::size_t position, const char *reason)
        : Error(QString::fromLatin1(reason)), Position(position), Reason(reason)
    {
    }

    const std::size_t Position; // of the first character that cannot belong
    const char *const Reason;
};

// Reads the notation cansend takes: 3 hex digits for a standard identifier
// (up to 7FF), 8 for an extended one (up to 1FFFFFFF), '#', then 0 to 8 data
// bytes as pairs of hex digits with a '.' allowed between two bytes, or R
// with an optional length 0 to 8; after 8 bytes or R8, an optional length
// code 9 to F after '_'. Hex digits in either case. A CAN FD frame ("123##1")
// is refused as such. Throws ParseError.
BusFrame ParseFrame(std::string_view text);

// What a CAN FD frame ("123##1DEADBEEF") carries beyond its identifier:
// the flags of the hex digit after "##" and up to 64 data bytes.
struct FdData {
    static constexpr std::uint8_t BitRateSwitch = 1; // can-utils' CANFD_BRS
    static constexpr std::uint8_t ErrorState = 2;    // CANFD_ESI
    std::uint8_t flags = 0; // the digit as written, 0 to F
    std::uint8_t length = 0; // 0 to 8, 12, 16, 20, 24, 32, 48 or 64
    std::array<std::uint8_t, 64> data{};
};

// The most chars a CAN FD frame takes in the log notation.
constexpr std::size_t MaxFdFrameChars = 8 + 3 + 2 * 64;

// "123##1DEADBEEF", "12345678##0": the identifier and format of frame, then
// the flags digit and the data of fd. Returns the chars written.
std::size_t WriteFdFrame(char *out, const BusFrame &frame, const FdData &fd);

// SocketCAN's mark of an error frame in its identifier (CAN_ERR_FLAG):
// candump writes one as "20000080#0000000000000000", the error's class in
// the low 29 bits.
constexpr std::uint32_t ErrorFlag = 0x20000000;

// "20000080#0000000000000000": an error frame, frame.id its class bits.
std::size_t WriteErrorFrame(char *out, const BusFrame &frame);

// One line of a candump log.
struct LogLine {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
    std::string_view interface;
    // A classic frame; of a CAN FD one ("##"), the identifier and format,
    // with no data: that is in fdData.
    BusFrame frame;
    bool fd = false;
    // An error frame: frame.id holds its class, without ErrorFlag.
    bool error = false;
    FdData fdData;

    const std::uint8_t *Data() const { return fd ? fdData.data.data() : frame.data.data(); }
    int DataBytes() const { return fd ? fdData.length : frame.DataBytes(); }
};

// Reads "(1702720000.123456) can0 123#0A0B0C" without its line end: the
// fraction of the time stamp has 1 to 9 digits, and a word after the frame
// (candump -x writes R or T) is allowed. The frame is cansend's notation
// (see ParseFrame) or a CAN FD frame, "123##1" and 0 to 8, 12, 16, 20, 24,
// 32, 48 or 64 data bytes ('.' allowed between two), or an error frame
// (8 hex digits with ErrorFlag set, then its data). Throws ParseError.
LogLine ParseLine(std::string_view line);

// Why a CAN FD frame is refused where it would go to the gateway.
constexpr char FdToGateway[] = "CAN FD frames cannot be sent through the gateway";

} // namespace protocol::candump
