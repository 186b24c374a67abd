// SPDX-License-Identifier: GPL-3.0-or-later
// A frame as cansend and corvane-cli send take it: any text either is
// refused at a position inside it or read as a frame that is written back
// in the log notation and read again as the same frame.

#include "Candump.h"
#include "Check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    protocol::BusFrame frame;
    try {
        frame = protocol::candump::ParseFrame(text);
    } catch (const protocol::candump::ParseError &error) {
        FUZZ_CHECK(error.Position <= size);
        FUZZ_CHECK(error.Reason[0] != '\0');
        return 0;
    }
    FUZZ_CHECK(frame.id <= (frame.extended ? 0x1FFFFFFFu : 0x7FFu));
    FUZZ_CHECK(frame.dlc <= 15);
    for (int i = frame.DataBytes(); i < 8; ++i)
        FUZZ_CHECK(frame.data[std::size_t(i)] == 0);
    // The record it becomes carries the same frame.
    const protocol::TCanFrame record = protocol::ToRecord(frame);
    FUZZ_CHECK(protocol::FromRecord(record.data()) == frame);
    char written[protocol::candump::MaxFrameChars];
    const std::size_t length = protocol::candump::WriteFrame(written, frame, protocol::candump::LengthCode::Raw);
    FUZZ_CHECK(length <= size);
    FUZZ_CHECK(protocol::candump::ParseFrame({written, length}) == frame);
    char screen[protocol::candump::MaxFrameChars];
    FUZZ_CHECK(protocol::candump::WriteScreen(screen, frame, true, protocol::candump::LengthCode::Raw) <= sizeof screen);
    return 0;
}
