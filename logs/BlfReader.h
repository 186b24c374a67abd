// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlfFileHeader.h"
#include "BlfObjectStream.h"
#include "LogReader.h"

#include <string_view>

namespace logs {

class ByteSource;

// Reads a BLF file (the common analysis tools' binary log): its header's
// start, on the local clock as python-can reads it, and the frame objects
// of its containers, BLF channel 1 as can0. A broken object (a length of
// zero or beyond any frame's, a frame object too short, a channel 0) is a
// skip at FILE:OFFSET, the offset of the container that holds it, and the
// reading goes on at the next object signature; objects of other types are
// passed over and counted (OtherObjects), as is the way of a log that
// holds more than CAN.
class BlfReader : public LogReader {
public:
    // A file that does not start as a BLF file is a LogError.
    BlfReader(ByteSource &source, bool strict);

    bool Next(LogFrame &frame) override;

    const blf::FileHeader &Header() const { return header; }
    std::uint64_t OtherObjects() const { return others + stream.OtherObjects(); }

private:
    void Bad(std::uint64_t offset, const std::string &reason);
    // Takes the stream's bytes up to the next object signature.
    void SkipToSignature();

    ByteSource &source;
    blf::FileHeader header;
    BlfObjectStream stream;
    std::uint64_t others = 0;
    std::string why;
};

// Whether head, a file's first bytes, are those of a BLF file.
bool LooksLikeBlf(std::string_view head);

} // namespace logs
