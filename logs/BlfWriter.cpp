// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfWriter.h"

#include "BlfFrames.h"
#include "BlfLayout.h"
#include "ByteSink.h"
#include "LogError.h"

#include <cstring>

namespace logs {
namespace {

using namespace blf;

// As much data as the tools put in a container.
constexpr std::size_t ContainerData = 128 * 1024;

// The time to the millisecond at or below it.
LogTime Millisecond(const LogTime &time) { return {time.seconds, time.nanos / 1000000u * 1000000u}; }

std::uint64_t NanosAfter(const LogTime &start, const LogTime &time)
{
    if (time < start)
        return 0;
    return std::uint64_t(time.seconds - start.seconds) * 1000000000u + time.nanos - start.nanos;
}

} // namespace

BlfWriter::BlfWriter(ByteSink &sink, BlfOptions options)
    : sink(sink), channels(std::move(options.map)), objects(ContainerData)
{
    if (options.level != 0)
        deflater.emplace(options.level);
    header.uncompressedSize = FileHeaderSize;
}

void BlfWriter::Write(const LogFrame &frame)
{
    const std::optional<int> channel = channels.FileChannel(frame.interface);
    if (!channel)
        throw LogError(QString::fromStdString(sink.Name() + ": no BLF channel left for " + std::string(frame.interface)));
    if (!started) {
        header.start = Millisecond(frame.time);
        started = true;
    }
    header.end = Millisecond(frame.time);
    if (used + MaxWrittenObject > objects.size())
        WriteContainer();
    used += EncodeFrame(frame, std::uint16_t(*channel + 1), NanosAfter(header.start, frame.time), objects.data() + used);
    ++header.objectCount;
}

void BlfWriter::WriteHeaderOnce()
{
    if (headerWritten)
        return;
    const std::array<char, FileHeaderSize> bytes = EncodeFileHeader({header.start, {}, 0, 0, 0});
    sink.Write(bytes.data(), bytes.size());
    headerWritten = true;
}

void BlfWriter::WriteContainer()
{
    WriteHeaderOnce();
    if (used == 0)
        return;
    const char *data = objects.data();
    std::size_t size = used;
    Compression method = Stored;
    if (deflater) {
        size = deflater->Compress(objects.data(), used, compressed);
        data = compressed.data();
        method = Zlib;
    }
    std::array<char, ContainerHeaderSize> head{};
    std::memcpy(head.data(), ObjectSignature, 4);
    Store16(head.data() + 4, BaseHeaderSize);
    Store16(head.data() + 6, 1);
    const std::uint32_t objectSize = std::uint32_t(ContainerHeaderSize + size);
    Store32(head.data() + 8, objectSize);
    Store32(head.data() + 12, LogContainer);
    Store16(head.data() + 16, method);
    Store32(head.data() + 24, std::uint32_t(used));
    sink.Write(head.data(), head.size());
    sink.Write(data, size);
    // Padding as python-can writes and reads it: the size's remainder by 4.
    constexpr char Zeros[4] = {};
    sink.Write(Zeros, objectSize % 4);
    header.uncompressedSize += ContainerHeaderSize + used;
    used = 0;
}

void BlfWriter::Flush()
{
    if (used > 0)
        WriteContainer();
    sink.Flush();
}

std::uint64_t BlfWriter::Held() const
{
    if (used == 0)
        return 0;
    // deflateBound's bound for any settings, the padding's three bytes at
    // most, and the file's header where it has not gone out yet.
    return (headerWritten ? 0 : FileHeaderSize) + ContainerHeaderSize + used + ((used + 7) >> 3) +
        ((used + 63) >> 6) + 11 + 3;
}

void BlfWriter::Finish()
{
    WriteContainer();
    sink.Flush();
    header.fileSize = sink.Written();
    const std::array<char, FileHeaderSize> bytes = EncodeFileHeader(header);
    sink.Rewrite(0, bytes.data(), bytes.size());
}

} // namespace logs
