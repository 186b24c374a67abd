// SPDX-License-Identifier: GPL-3.0-or-later
// A TRC file as the programs read it: any bytes are read to their end or
// refused as a whole, every frame in range; the frames, written again as
// TRC 2.1 and read back, are the same to the microsecond.

#include "Check.h"
#include "LogError.h"
#include "MemoryLog.h"
#include "TrcReader.h"
#include "TrcWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// 1900-01-01 to 9999-12-31: starts that a TRC file can hold.
bool Writable(const logs::LogTime &time) { return time.seconds >= -2208988800 && time.seconds < 253402300800; }

std::int64_t Micros(const logs::LogTime &time) { return time.seconds * 1000000 + time.nanos / 1000; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // No local time repeats an hour.
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto source = MemorySource({reinterpret_cast<const char *>(data), size}, "fuzz.trc");
    std::vector<logs::LogFrame> frames;
    try {
        logs::TrcReader reader(*source, false);
        logs::LogFrame frame;
        while (reader.Next(frame)) {
            FUZZ_CHECK(frame.time.nanos < 1000000000);
            FUZZ_CHECK(frame.interface.size() >= 4 && frame.interface.substr(0, 3) == "can");
            FUZZ_CHECK(frame.id <= (frame.extended || frame.kind == logs::FrameKind::Error ? 0x1FFFFFFFu : 0x7FFu));
            FUZZ_CHECK(frame.dlc <= 15);
            FUZZ_CHECK(frame.length <= (frame.fd ? 64 : 8));
            FUZZ_CHECK(!frame.fd || frame.length == logs::FdLength(frame.dlc));
            FUZZ_CHECK(frame.kind != logs::FrameKind::Remote || frame.length == 0);
            if (Writable(frame.time) &&
                (frames.empty() || std::llabs(Micros(frame.time) - Micros(frames[0].time)) < logs::TrcOffsetLimitMicros))
                frames.push_back(frame);
        }
        FUZZ_CHECK(reader.Skips().size() <= reader.SkipCount());
    } catch (const logs::LogError &error) {
        FUZZ_CHECK(std::string_view(error.what()).substr(0, 9) == "fuzz.trc:");
        return 0;
    }
    StringSink sink("again.trc");
    logs::TrcWriter writer(sink);
    for (const logs::LogFrame &frame : frames)
        writer.Write(frame);
    writer.Finish();
    const auto again = MemorySource(sink.text, "again.trc");
    logs::TrcReader back(*again, true);
    logs::LogFrame frame;
    for (const logs::LogFrame &first : frames) {
        FUZZ_CHECK(back.Next(frame));
        FUZZ_CHECK(Micros(frame.time) == Micros(first.time) && frame.time.nanos % 1000 == 0);
        FUZZ_CHECK(frame.interface == first.interface);
        FUZZ_CHECK(frame.kind == first.kind && frame.extended == first.extended && frame.fd == first.fd);
        FUZZ_CHECK(frame.bitRateSwitch == first.bitRateSwitch && frame.errorState == first.errorState);
        FUZZ_CHECK(frame.transmitted == first.transmitted && frame.id == first.id && frame.dlc == first.dlc);
        FUZZ_CHECK(frame.length == first.length);
        for (int i = 0; i < frame.length; ++i)
            FUZZ_CHECK(frame.data[std::size_t(i)] == first.data[std::size_t(i)]);
    }
    FUZZ_CHECK(!back.Next(frame));
    return 0;
}
