// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Output.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace cli {

// Where a long log is cut into another file: after so many bytes, or every
// period from the start; 0 for neither.
struct Rotation {
    std::uint64_t bytes = 0;
    std::int64_t periodNs = 0;
    bool Cuts() const { return bytes != 0 || periodNs != 0; }
};

// The system calls the files are made and written with, or what a test puts
// in their place.
struct FileCalls {
    std::function<int(const QString &path)> open; // a descriptor, or -1 and errno
    WriteCall write;
};
FileCalls SystemFileCalls();

// The digits of a file's number in a cut log: files sort in the order they
// were written as long as there are fewer than 10^6 of them.
constexpr int SequenceDigits = 6;

// The name of the file of number sequence in a log cut from path:
// "dump.log" -> "dump-000001.log", "dump" -> "dump-000001".
QString SequenceName(const QString &path, long long sequence);

// Where a dump's lines go: standard output, a file, or a series of files cut
// at whole lines. Used by one thread. A write or an open that fails is a
// RunError naming the file; a failed write is taken back first, so that
// every file ends with a whole line.
class LogFiles {
public:
    // Standard output, never cut, its writes never taken back.
    LogFiles();
    // The file at path, or with rotation the first of the series named by
    // SequenceName. startNs: the time the periods count from, ns since the
    // epoch as arrival times are.
    LogFiles(const QString &path, Rotation rotation, std::int64_t startNs, FileCalls calls = SystemFileCalls());
    ~LogFiles();

    LogFiles(const LogFiles &) = delete;
    LogFiles &operator=(const LogFiles &) = delete;

    // Whether a line of lineBytes that arrived at arrivedNs, after
    // pendingBytes that wait to be written, belongs in the next file. A file
    // takes one line at least, however long.
    bool CutBefore(std::size_t pendingBytes, std::size_t lineBytes, std::int64_t arrivedNs)
    {
        const std::uint64_t held = fileBytes + pendingBytes;
        if (rotation.periodNs != 0 && arrivedNs >= nextCutNs)
            return MovePeriod(arrivedNs, held);
        return rotation.bytes != 0 && held != 0 && held + lineBytes > rotation.bytes;
    }
    // Whether pendingBytes more keep the file within the size it is cut at.
    bool Fits(std::uint64_t pendingBytes) const { return rotation.bytes == 0 || fileBytes + pendingBytes <= rotation.bytes; }
    // Writes whole lines (or a binary log's whole objects) to the file.
    void Write(const char *data, std::size_t size);
    // Writes size bytes over those of the file at offset, already written:
    // a header that a binary log fills in at its end.
    void Rewrite(std::uint64_t offset, const char *data, std::size_t size);
    // Ends the file, on the disk, and starts the next.
    void Cut();
    // Ends the last file, on the disk.
    void Finish();

    // The file written now; false for standard output.
    bool IsFile() const { return file; }
    const QString &Name() const { return name; }

private:
    // The period of arrivedNs is the next one's; whether a file is to end.
    bool MovePeriod(std::int64_t arrivedNs, std::uint64_t held);
    void Open();
    void Close();

    const QString path;
    const Rotation rotation;
    const FileCalls calls;
    const bool file;
    std::int64_t nextCutNs = 0;
    long long sequence = 0;
    QString name;
    int fd = -1;
    std::uint64_t fileBytes = 0;
};

} // namespace cli
