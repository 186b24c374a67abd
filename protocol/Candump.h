#pragma once

#include "BusFrame.h"
#include "Exceptions.h"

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

// "123#0A0B0C", "12345678#", "123#R", "123#R3": an extended identifier has 8
// hex digits, a standard one 3; upper-case data without separators. A length
// code above 8 follows the eighth byte, or R8, after an underscore
// ("123#1122334455667788_9", "123#R8_C"). Returns the chars written.
std::size_t WriteFrame(char *out, const BusFrame &frame);

// The screen form: "123   [3]  0A 0B 0C", "1ABCDEF0   [0]  remote request".
// indent puts a standard identifier under the last digits of an extended
// one, as candump does once it has shown an extended frame. The length shown
// is at most 8.
std::size_t WriteScreen(char *out, const BusFrame &frame, bool indent);

// "(1702720000.123456) ": the seconds zero-padded to width digits (candump:
// 10 for absolute time, 3 for a delta), then the microseconds.
std::size_t WriteTime(char *out, std::uint64_t seconds, std::uint32_t micros, int width);

// Where a text stops being a frame or a log line, and why; Message is the
// reason.
class ParseError : public platform::Exception {
public:
    ParseError(std::size_t position, const char *reason)
        : Exception(QString::fromLatin1(reason)), Position(position), Reason(reason)
    {
    }

    const std::size_t Position; // of the first character that cannot belong
    const char *const Reason;
};

// Reads the notation cansend takes: 3 hex digits for a standard identifier
// (up to 7FF), 8 for an extended one (up to 1FFFFFFF), '#', then 0 to 8 data
// bytes as pairs of hex digits with a '.' allowed between two bytes, or R
// with an optional length 0 to 8; after 8 bytes or R8, an optional length
// code 9 to F after '_'. Hex digits in either case. Throws ParseError.
BusFrame ParseFrame(std::string_view text);

// One line of a candump log.
struct LogLine {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
    std::string_view interface;
    BusFrame frame;
};

// Reads "(1702720000.123456) can0 123#0A0B0C" without its line end: the
// fraction of the time stamp has 1 to 9 digits, and a word after the frame
// (candump -x writes R or T) is allowed. Throws ParseError.
LogLine ParseLine(std::string_view line);

} // namespace protocol::candump
