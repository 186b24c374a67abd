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
    protocol::candump::Error error;
    if (!protocol::candump::ParseFrame(text, frame, error)) {
        FUZZ_CHECK(error.position <= size);
        FUZZ_CHECK(error.reason[0] != '\0');
        return 0;
    }
    FUZZ_CHECK(frame.id <= (frame.extended ? 0x1FFFFFFFu : 0x7FFu));
    FUZZ_CHECK(frame.dlc <= 15);
    for (int i = frame.DataBytes(); i < 8; ++i)
        FUZZ_CHECK(frame.data[std::size_t(i)] == 0);
    // The record it becomes carries the same frame.
    const protocol::TCanFrame record = protocol::ToRecord(frame);
    FUZZ_CHECK(protocol::FromRecord(record.data()) == frame);
    char written[protocol::candump::FrameRoom];
    const std::size_t length = protocol::candump::WriteFrame(written, frame, protocol::candump::LengthCode::Raw);
    FUZZ_CHECK(length <= size);
    protocol::BusFrame read;
    FUZZ_CHECK(protocol::candump::ParseFrame({written, length}, read, error));
    FUZZ_CHECK(read == frame);
    char screen[protocol::candump::FrameRoom];
    FUZZ_CHECK(protocol::candump::WriteScreen(screen, frame, true, protocol::candump::LengthCode::Raw) <= sizeof screen);
    return 0;
}
