// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Zlib.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace logs {

class ByteSource;

// The objects of a BLF file as one stream of bytes: the data of its
// containers, inflated or stored, one after the other, so that an object
// that runs on from one container into the next is read as any other. In
// memory of constant size, whatever the lengths a file claims. Top-level
// objects other than containers are counted and passed over; a container
// that cannot be read (cut off, broken zlib data, an unknown compression)
// is told to report with its offset in the file, and what of it could be
// read stays in the stream.
class BlfObjectStream {
public:
    using Report = std::function<void(std::uint64_t offset, const std::string &reason)>;

    // The most bytes that Peek shows at once.
    static constexpr std::size_t MaxPeek = 4096;

    // source: just after the file header.
    BlfObjectStream(ByteSource &source, Report report);

    // Up to count (at most MaxPeek) of the bytes not yet taken, without
    // taking them, valid until the next Peek or Skip; fewer only at the end.
    std::string_view Peek(std::size_t count)
    {
        if (tail - head >= count)
            return {window.data() + head, count};
        return PeekMore(count);
    }
    // Takes count bytes that Peek showed.
    void Take(std::size_t count) { head += count; }
    // Takes count bytes; false where the stream ends first.
    bool Skip(std::uint64_t count);

    // Of the container whose data is being read, in the file.
    std::uint64_t ContainerOffset() const { return containerOffset; }
    // Objects outside containers, passed over.
    std::uint64_t OtherObjects() const { return others; }

private:
    enum class Mode { Between, Stored, Compressed };

    std::string_view PeekMore(std::size_t count);
    // Appends some bytes of the current container or of the next ones to
    // the window; false at the end of the file.
    bool Produce();
    bool ProduceCompressed();
    bool OpenContainer();
    // Takes count bytes of the file; false where it ends first.
    bool SkipInFile(std::uint64_t count);
    // Takes the file's bytes up to the next object signature, or all.
    void SkipToSignature();

    ByteSource &source;
    Report report;
    Inflater inflater;
    std::vector<char> window;
    std::size_t head = 0; // of the bytes not yet taken
    std::size_t tail = 0; // end of the bytes in the window
    std::vector<char> input; // compressed bytes read from the file
    std::size_t inputBegin = 0;
    std::size_t inputEnd = 0;
    Mode mode = Mode::Between;
    std::uint64_t left = 0; // of the current container's bytes in the file
    std::uint64_t containerOffset = 0;
    std::uint64_t others = 0;
};

// Where the object signature lies in the first 8 bytes of view (after the
// padding that some writers put after an object), or npos.
std::size_t FindObjectSignature(std::string_view view);

} // namespace logs
