// SPDX-License-Identifier: GPL-3.0-or-later
// A line of a candump log as corvane-cli play reads it: any line either is
// refused at a position inside it or read as a time stamp, an interface and
// a frame (classic or CAN FD) that, written back as dump -L writes them,
// read the same again.

#include "Candump.h"
#include "Check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    protocol::candump::LogLine line;
    try {
        line = protocol::candump::ParseLine(text);
    } catch (const protocol::candump::ParseError &error) {
        FUZZ_CHECK(error.Position <= size);
        FUZZ_CHECK(error.Reason[0] != '\0');
        return 0;
    }
    FUZZ_CHECK(line.nanos < 1000000000);
    FUZZ_CHECK(!line.interface.empty());
    FUZZ_CHECK(line.interface.data() >= text.data() && line.interface.data() + line.interface.size() <= text.data() + size);
    // The same line as a dump writes it, to the microsecond.
    char time[protocol::candump::MaxTimeChars];
    char frame[protocol::candump::MaxFdFrameChars];
    std::string rewritten(time, protocol::candump::WriteTime(time, line.seconds, line.nanos / 1000, 10));
    rewritten += std::string(line.interface) + ' ';
    rewritten.append(frame, line.fd ? protocol::candump::WriteFdFrame(frame, line.frame, line.fdData)
                                    : protocol::candump::WriteFrame(frame, line.frame, protocol::candump::LengthCode::Raw));
    const protocol::candump::LogLine again = protocol::candump::ParseLine(rewritten);
    FUZZ_CHECK(again.seconds == line.seconds);
    FUZZ_CHECK(again.nanos == line.nanos / 1000 * 1000);
    FUZZ_CHECK(again.interface == line.interface);
    FUZZ_CHECK(again.frame == line.frame);
    FUZZ_CHECK(again.fd == line.fd);
    FUZZ_CHECK(!line.fd || (again.fdData.flags == line.fdData.flags && again.fdData.length == line.fdData.length &&
                            std::memcmp(again.fdData.data.data(), line.fdData.data.data(), line.fdData.length) == 0));
    return 0;
}
