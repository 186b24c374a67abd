// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfObjectStream.h"

#include "BlfLayout.h"
#include "ByteSource.h"

#include <algorithm>
#include <cstring>

namespace logs {
namespace {

using namespace blf;

constexpr std::size_t WindowSize = 256 * 1024;
constexpr std::size_t InputSize = 64 * 1024;
constexpr std::size_t MaxPadding = 8;
constexpr std::string_view Signature(ObjectSignature, 4);

bool AllZero(std::string_view view)
{
    return std::all_of(view.begin(), view.end(), [](char c) { return c == 0; });
}

} // namespace

std::size_t FindObjectSignature(std::string_view view)
{
    return view.substr(0, MaxPadding + Signature.size() - 1).find(Signature);
}

BlfObjectStream::BlfObjectStream(ByteSource &source, Report report)
    : source(source), report(std::move(report)), window(WindowSize), input(InputSize)
{
}

std::string_view BlfObjectStream::PeekMore(std::size_t count)
{
    count = std::min(count, MaxPeek);
    while (tail - head < count) {
        if (head > 0 && window.size() - tail < MaxPeek) {
            std::memmove(window.data(), window.data() + head, tail - head);
            tail -= head;
            head = 0;
        }
        if (!Produce())
            break;
    }
    return {window.data() + head, std::min(count, tail - head)};
}

bool BlfObjectStream::Skip(std::uint64_t count)
{
    while (count > 0) {
        if (head == tail) {
            head = tail = 0;
            if (!Produce())
                return false;
        }
        const std::size_t take = std::size_t(std::min<std::uint64_t>(count, tail - head));
        head += take;
        count -= take;
    }
    return true;
}

bool BlfObjectStream::Produce()
{
    for (;;) {
        if (mode == Mode::Between && !OpenContainer())
            return false;
        if (mode == Mode::Compressed) {
            if (ProduceCompressed())
                return true;
            continue;
        }
        const std::size_t want = std::size_t(std::min<std::uint64_t>(left, window.size() - tail));
        const std::size_t got = source.Read(window.data() + tail, want);
        tail += got;
        left -= got;
        if (got < want) {
            report(containerOffset, "BLF container runs past the end of the file");
            left = 0;
        }
        if (left == 0)
            mode = Mode::Between;
        if (got > 0)
            return true;
    }
}

bool BlfObjectStream::ProduceCompressed()
{
    if (inputBegin == inputEnd && left > 0) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(left, input.size()));
        inputBegin = 0;
        inputEnd = source.Read(input.data(), want);
        left -= inputEnd;
        if (inputEnd < want)
            left = 0;
    }
    const char *in = input.data() + inputBegin;
    std::size_t inSize = inputEnd - inputBegin;
    char *out = window.data() + tail;
    std::size_t room = window.size() - tail;
    const std::size_t before = inSize;
    const Inflater::Result result = inflater.Inflate(in, inSize, out, room);
    const std::size_t produced = std::size_t(out - (window.data() + tail));
    tail += produced;
    inputBegin = inputEnd - inSize;
    if (result == Inflater::Result::Bad)
        report(containerOffset, std::string("BLF container's zlib data is broken: ") + inflater.Error());
    else if (result == Inflater::Result::More && produced == 0 && inSize == before && left == 0 &&
             inputBegin == inputEnd)
        report(containerOffset, "BLF container's zlib data ends before its stream does");
    else if (result == Inflater::Result::More)
        return true;
    // The container is done: what follows its stream in it is nobody's.
    inputBegin = inputEnd = 0;
    const std::uint64_t rest = left;
    left = 0;
    mode = Mode::Between;
    if (!SkipInFile(rest))
        report(containerOffset, "BLF container runs past the end of the file");
    return produced > 0;
}

bool BlfObjectStream::OpenContainer()
{
    for (;;) {
        std::string_view view = source.Peek(BaseHeaderSize + MaxPadding);
        if (view.empty())
            return false;
        const std::size_t found = FindObjectSignature(view);
        if (found == std::string_view::npos) {
            if (view.size() < BaseHeaderSize && AllZero(view)) {
                SkipInFile(view.size());
                return false;
            }
            report(source.Offset(), "no BLF object here");
            SkipToSignature();
            continue;
        }
        SkipInFile(found);
        const std::uint64_t offset = source.Offset();
        view = source.Peek(ContainerHeaderSize);
        if (view.size() < BaseHeaderSize) {
            report(offset, "BLF object cut off at the end of the file");
            SkipInFile(view.size());
            return false;
        }
        const std::uint32_t size = Load32(view.data() + 8);
        const std::uint32_t type = Load32(view.data() + 12);
        if (size < BaseHeaderSize || (type == LogContainer && size < ContainerHeaderSize)) {
            report(offset, "BLF object of length " + std::to_string(size));
            SkipInFile(1);
            SkipToSignature();
            continue;
        }
        if (type != LogContainer) {
            ++others;
            if (!SkipInFile(size))
                report(offset, "BLF object of length " + std::to_string(size) + " runs past the end of the file");
            continue;
        }
        if (view.size() < ContainerHeaderSize) {
            report(offset, "BLF container cut off at the end of the file");
            SkipInFile(view.size());
            return false;
        }
        const std::uint16_t method = Load16(view.data() + BaseHeaderSize);
        SkipInFile(ContainerHeaderSize);
        containerOffset = offset;
        left = size - ContainerHeaderSize;
        if (method == Zlib) {
            inflater.Reset();
            inputBegin = inputEnd = 0;
            mode = Mode::Compressed;
            return true;
        }
        if (method == Stored) {
            mode = Mode::Stored;
            return true;
        }
        report(offset, "BLF container compressed by method " + std::to_string(method));
        if (!SkipInFile(left))
            report(offset, "BLF container runs past the end of the file");
        left = 0;
    }
}

bool BlfObjectStream::SkipInFile(std::uint64_t count)
{
    while (count > 0) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(count, input.size()));
        const std::size_t got = source.Read(input.data(), want);
        count -= got;
        if (got < want)
            return false;
    }
    return true;
}

void BlfObjectStream::SkipToSignature()
{
    for (;;) {
        const std::string_view view = source.Peek(ByteSource::MaxLine);
        const std::size_t found = view.find(Signature);
        if (found != std::string_view::npos || view.size() < Signature.size()) {
            SkipInFile(std::min(found, view.size()));
            return;
        }
        SkipInFile(view.size() - (Signature.size() - 1));
    }
}

} // namespace logs
