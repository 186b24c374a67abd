// SPDX-License-Identifier: GPL-3.0-or-later
// An ASC log of any bytes, read as corvane-cli reads a file: whatever is
// read is a frame of sound fields, a bad line is a skip, never a crash or a
// hang; and the frames read, written as ASC and read again strictly, are the
// same frames to the microsecond.

#include "AscReader.h"
#include "AscWriter.h"
#include "ByteSink.h"
#include "ByteSource.h"
#include "Check.h"
#include "LogError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The last second whose date an ASC line holds in four digits of its year,
// with a day to spare for any zone.
constexpr std::int64_t LastDate = 253402300799 - 86400;

class MemorySink : public logs::ByteSink {
public:
    MemorySink() : ByteSink("memory") {}
    std::string bytes;

protected:
    void Put(const char *data, std::size_t size) override { bytes.append(data, size); }
};

// A source reading bytes from memory, through a descriptor as every source
// reads.
std::unique_ptr<logs::ByteSource> SourceOf(const char *data, std::size_t size)
{
    const int descriptor = memfd_create("fuzz_asc_log", 0);
    FUZZ_CHECK(descriptor >= 0);
    FUZZ_CHECK(write(descriptor, data, size) == ssize_t(size));
    FUZZ_CHECK(lseek(descriptor, 0, SEEK_SET) == 0);
    return std::make_unique<logs::ByteSource>(descriptor, "fuzz.asc", true);
}

struct Kept {
    logs::LogFrame frame;
    std::string interface;
};

void CheckSound(const logs::LogFrame &frame)
{
    FUZZ_CHECK(frame.time.nanos < 1000000000);
    FUZZ_CHECK(frame.interface.substr(0, 3) == "can");
    FUZZ_CHECK(frame.dlc <= 15);
    FUZZ_CHECK(frame.length <= (frame.fd ? 64 : 8));
    FUZZ_CHECK(frame.id <= (frame.extended ? 0x1FFFFFFFu : 0x7FFu));
    if (frame.fd)
        FUZZ_CHECK(logs::FdLength(frame.dlc) == frame.length && frame.kind == logs::FrameKind::Data);
    if (frame.kind == logs::FrameKind::Remote)
        FUZZ_CHECK(frame.length == 0);
}

bool SameTo(const logs::LogFrame &a, const logs::LogFrame &b)
{
    return a.time.seconds == b.time.seconds && a.time.nanos / 1000 == b.time.nanos / 1000 &&
           a.interface == b.interface && a.kind == b.kind && a.extended == b.extended && a.fd == b.fd &&
           a.bitRateSwitch == b.bitRateSwitch && a.errorState == b.errorState && a.transmitted == b.transmitted &&
           a.id == b.id && a.dlc == b.dlc && a.length == b.length &&
           std::equal(a.data.begin(), a.data.begin() + a.length, b.data.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto source = SourceOf(reinterpret_cast<const char *>(data), size);
    std::vector<Kept> frames;
    try {
        logs::AscReader reader(*source, false);
        logs::LogFrame frame;
        while (reader.Next(frame)) {
            CheckSound(frame);
            // The first few, and those a writer can write after the first:
            // no earlier one, no later date than a year of four digits.
            if (frames.size() < 64 && (frames.empty() ? frame.time.seconds < LastDate && frame.time.seconds >= 0
                                                      : !(frame.time < frames.front().frame.time)))
                frames.push_back({frame, std::string(frame.interface)});
        }
        FUZZ_CHECK(reader.SkipCount() >= reader.Skips().size());
    } catch (const logs::LogError &error) {
        FUZZ_CHECK(!error.Message.isEmpty());
        return 0;
    }
    MemorySink sink;
    logs::AscWriter writer(sink);
    try {
        for (Kept &kept : frames) {
            kept.frame.interface = kept.interface;
            writer.Write(kept.frame);
        }
        writer.Finish();
    } catch (const logs::LogError &error) {
        // Frames further apart than an offset holds are refused, not cut.
        FUZZ_CHECK(!error.Message.isEmpty());
        return 0;
    }
    const auto again = SourceOf(sink.bytes.data(), sink.bytes.size());
    logs::AscReader reader(*again, true);
    logs::LogFrame frame;
    for (const Kept &kept : frames) {
        FUZZ_CHECK(reader.Next(frame));
        FUZZ_CHECK(SameTo(frame, kept.frame));
    }
    FUZZ_CHECK(!reader.Next(frame));
    return 0;
}
