// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlfFileHeader.h"
#include "Channels.h"
#include "LogReader.h"
#include "Zlib.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace logs {

class ByteSink;

struct BlfOptions {
    // zlib's level for the containers, 1 to 9 (or -1, zlib's default, 6,
    // which python-can takes); 0 stores them. The fastest by default: a
    // file hardly larger (CAN data compresses little better at 6), written
    // at about three times the rate, so that a live log keeps up with the
    // buses.
    int level = 1;
    // --map: NAME=CHANNEL pairs, the channel counted from 0 (BLF channel 1).
    std::vector<std::pair<std::string, int>> map;
};

// Writes a BLF file that python-can and Wireshark read: the header, then
// zlib-compressed containers of up to 128 KiB of whole objects each,
// CAN_MESSAGE, CAN_FD_MESSAGE and CAN_ERROR_EXT with time stamps in
// nanoseconds after the start (the first frame's time to the millisecond
// below it; a frame before it is written at the start). The header goes
// out with the first container; Finish fills in its sizes, count and end
// where the sink can go back to it, and leaves them zero where it cannot
// (standard output).
class BlfWriter : public LogWriter {
public:
    explicit BlfWriter(ByteSink &sink, BlfOptions options = {});

    void Write(const LogFrame &frame) override;
    // Writes the container so far, for a live log.
    void Flush() override;
    void Finish() override;
    // The container so far (and the header before the first), with the
    // most that zlib's stream can add to its objects.
    std::uint64_t Held() const override;

    const ChannelMap &Channels() const { return channels; }
    std::vector<std::pair<std::string, int>> Chosen() const override { return channels.Chosen(); }

private:
    void WriteContainer();
    void WriteHeaderOnce();

    ByteSink &sink;
    ChannelMap channels;
    std::optional<Deflater> deflater; // none: stored containers
    std::vector<char> objects;
    std::size_t used = 0;
    std::vector<char> compressed;
    blf::FileHeader header;
    bool started = false;
    bool headerWritten = false;
};

} // namespace logs
