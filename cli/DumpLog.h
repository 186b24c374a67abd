// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "LogFiles.h"
#include "LogFormats.h"
#include "LogFrame.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

// A dump's log in a format of the log library (ASC, BLF, TRC) in LogFiles:
// each file a whole log of its format, ended by its writer at each cut and
// begun by a new one, every interface on the same file channel in all of
// them. A file is cut before a frame that would take it past its size, its
// bytes counted as they go to the file (BLF's compressed), or that opens the
// next period. Used by the dump's writer thread.
class DumpLog {
public:
    DumpLog(LogFiles &files, logs::LogFormat format);
    ~DumpLog();
    DumpLog(const DumpLog &) = delete;
    DumpLog &operator=(const DumpLog &) = delete;

    // Writes the frame of interface name (which lasts as long as the log)
    // that arrived at arrivedNs, ns since the epoch.
    void Write(std::string_view name, const protocol::BusFrame &frame, std::int64_t arrivedNs);
    // Called once what was taken together is written: puts it in the file,
    // text at once, a BLF container once its first frame waited FlushAfter
    // (by platform::SteadyNs), so that a reader of the live file sees the
    // frames up to then.
    void Flush();
    // When Flush is next due; far off while nothing waits for it.
    std::chrono::steady_clock::time_point FlushDue() const;
    // Ends the last file's log.
    void Finish();
    // Whether every frame written before the last Write (or before Flush or
    // Finish, by them) went to the file since the last call: a BLF log's
    // frames are in the file only once their container is.
    bool Drained();
    // The interfaces given file channels of their own, in the order they
    // first came.
    std::vector<std::pair<std::string, int>> Chosen() const;

    static constexpr std::chrono::milliseconds FlushAfter{500};

private:
    class Sink;

    void Begin();
    void Cut();
    // Writes what the sink gathered to the file.
    void Out();
    void WriteText(std::int64_t arrivedNs);
    void WriteHeld(std::int64_t arrivedNs);

    LogFiles &files;
    const logs::LogFormat format;
    const bool holds; // a writer that gathers frames before its sink sees them: BLF
    logs::WriteOptions options; // its map: the channels the files before chose
    std::unique_ptr<Sink> sink;
    std::unique_ptr<logs::LogWriter> writer;
    logs::LogFrame frame;
    std::size_t trailerBytes = 0; // what a text writer's Finish adds
    std::uint64_t frameBytes = 0; // the most that one frame adds to what a writer holds
    std::int64_t heldSinceNs = -1; // the first frame held, by SteadyNs; -1 for none
    bool drained = false;
};

} // namespace cli
