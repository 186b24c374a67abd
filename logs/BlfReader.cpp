// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfReader.h"

#include "BlfFrames.h"
#include "ByteSource.h"
#include "LogError.h"

#include <array>
#include <cstring>

namespace logs {
namespace {

using namespace blf;

// Longer than any header a tool writes (144 bytes): no BLF header.
constexpr std::uint32_t MaxFileHeader = 64 * 1024;

[[noreturn]] void NotBlf(const std::string &name, const std::string &why)
{
    throw LogError(QString::fromStdString(name + ": not a BLF log: " + why));
}

} // namespace

bool LooksLikeBlf(std::string_view head)
{
    return head.size() >= 8 && std::memcmp(head.data(), FileSignature, 4) == 0 &&
           Load32(head.data() + 4) >= FileHeaderFields && Load32(head.data() + 4) <= MaxFileHeader;
}

BlfReader::BlfReader(ByteSource &source, bool strict)
    : LogReader(strict), source(source),
      stream(source, [this](std::uint64_t offset, const std::string &reason) { Bad(offset, reason); })
{
    const std::string_view head = source.Peek(FileHeaderFields);
    if (head.size() < 4 || std::memcmp(head.data(), FileSignature, 4) != 0)
        NotBlf(source.Name(), "it does not start with LOGG");
    if (!LooksLikeBlf(head) || head.size() < FileHeaderFields)
        NotBlf(source.Name(), "its header is cut off or of no size that a BLF header has");
    header = DecodeFileHeader(head.data());
    std::uint32_t rest = Load32(head.data() + 4);
    std::array<char, 4096> skipped{};
    while (rest > 0) {
        const std::size_t want = std::min<std::size_t>(rest, skipped.size());
        if (source.Read(skipped.data(), want) < want)
            NotBlf(source.Name(), "its header is cut off");
        rest -= std::uint32_t(want);
    }
}

void BlfReader::Bad(std::uint64_t offset, const std::string &reason)
{
    Skipped(source.Name() + ":" + std::to_string(offset), reason);
}

bool BlfReader::Next(LogFrame &frame)
{
    for (;;) {
        std::string_view view = stream.Peek(BaseHeaderSize + 8);
        if (view.empty())
            return false;
        const std::size_t found = FindObjectSignature(view);
        if (found == std::string_view::npos) {
            // Padding at the end of the data, or something that is no object.
            if (view.size() >= BaseHeaderSize || view.find_first_not_of('\0') != std::string_view::npos)
                Bad(stream.ContainerOffset(), "no BLF object here in the container's data");
            SkipToSignature();
            continue;
        }
        stream.Take(found);
        view = stream.Peek(BaseHeaderSize);
        if (view.size() < BaseHeaderSize) {
            Bad(stream.ContainerOffset(), "BLF object cut off at the end of the file");
            stream.Take(view.size());
            continue;
        }
        const std::uint32_t size = Load32(view.data() + 8);
        const std::uint32_t type = Load32(view.data() + 12);
        if (size < BaseHeaderSize || (IsFrameObject(type) && size > MaxFrameObject)) {
            Bad(stream.ContainerOffset(), "BLF object of length " + std::to_string(size) + " in the container's data");
            stream.Take(1);
            SkipToSignature();
            continue;
        }
        if (!IsFrameObject(type)) {
            ++others;
            if (!stream.Skip(size))
                Bad(stream.ContainerOffset(), "BLF object of length " + std::to_string(size) + " runs past the end of the file");
            continue;
        }
        view = stream.Peek(size);
        if (view.size() < size) {
            Bad(stream.ContainerOffset(), "BLF object cut off at the end of the file");
            stream.Take(view.size());
            continue;
        }
        const bool decoded = DecodeFrame(view, header.start, frame, why);
        stream.Take(size);
        if (decoded)
            return true;
        Bad(stream.ContainerOffset(), "BLF frame object: " + why);
    }
}

void BlfReader::SkipToSignature()
{
    constexpr std::string_view Signature(ObjectSignature, 4);
    for (;;) {
        const std::string_view view = stream.Peek(BlfObjectStream::MaxPeek);
        const std::size_t found = view.find(Signature);
        if (found != std::string_view::npos || view.size() < Signature.size()) {
            stream.Take(std::min(found, view.size()));
            return;
        }
        stream.Take(view.size() - (Signature.size() - 1));
    }
}

} // namespace logs
