// SPDX-License-Identifier: GPL-3.0-or-later
// A datagram as the tester's receiver splits and decodes it, without the
// traffic table that fuzz_datagram also fills: no Qt model or text in the
// loop, so this runs the decoding many times faster.

#include "CanFrame.h"
#include "Check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const protocol::FrameRun run = protocol::SplitDatagram(data, size);
    if (run.count == 0) {
        FUZZ_CHECK(size == 0 || size % protocol::FrameSize != 0
                   || size > protocol::DatagramBufferSize);
        return 0;
    }
    FUZZ_CHECK(run.data == data);
    FUZZ_CHECK(run.count * protocol::FrameSize == size);
    FUZZ_CHECK(run.count <= protocol::MaxFramesPerDatagram);

    for (std::size_t i = 0; i < run.count; ++i) {
        FUZZ_CHECK(run.Record(i) == data + i * protocol::FrameSize);
        const protocol::DecodedFrame frame = protocol::DecodeFrame(run.Record(i));
        FUZZ_CHECK(frame.DataLength >= 0 && frame.DataLength <= 8);
        FUZZ_CHECK(frame.FrameID <= (frame.FrameType ? 0x1FFFFFFFu : 0x7FFu));
        // Encoding what was decoded gives the record back, but for the bits
        // a reader ignores: 5 and 4 of FrameInfo, a length above 8, the
        // identifier's upper bits and the bytes beyond the data.
        protocol::TCanFrame again{};
        protocol::EncodeFrame(again, frame.FrameType, frame.FrameFormat, frame.FrameID,
                              frame.FrameData.data(), frame.DataLength);
        const protocol::DecodedFrame twice = protocol::DecodeFrame(again.data());
        FUZZ_CHECK(twice.FrameType == frame.FrameType && twice.FrameFormat == frame.FrameFormat
                   && twice.FrameID == frame.FrameID && twice.DataLength == frame.DataLength
                   && twice.FrameData == frame.FrameData);
    }
    return 0;
}
