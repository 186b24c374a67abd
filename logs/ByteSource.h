// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace logs {

// A log's bytes as they come, from a file or a pipe, in one buffer of
// constant size: its first bytes can be looked at before a reader is
// chosen, and it is read line by line (text formats) or block by block
// (binary ones). The end is told from a read error, which is a LogError.
class ByteSource {
public:
    // A line of a text log, longer than any that a tool writes: a longer
    // one is no line of a log (a file of zeros, a binary file).
    static constexpr std::size_t MaxLine = 64 * 1024;
    // A "line" this long is no line of a text at all.
    static constexpr std::uint64_t NoTextAfter = std::uint64_t(16) << 20;

    // The file at path, or standard input for "-". A file that cannot be
    // opened, or a directory, is a LogError "cannot read PATH: reason".
    static std::unique_ptr<ByteSource> Open(const std::string &path);
    // Reads descriptor, closing it at the end where owned; name is what
    // errors call it.
    ByteSource(int descriptor, std::string name, bool owned);
    ~ByteSource();
    ByteSource(const ByteSource &) = delete;
    ByteSource &operator=(const ByteSource &) = delete;

    const std::string &Name() const { return name; }
    // A regular file, read in blocks; else a pipe, a terminal or a device,
    // which a reader follows as it comes.
    bool Regular() const { return regular; }
    // Up to count of the bytes not yet read (count at most MaxLine), without
    // taking them; fewer only at the end.
    std::string_view Peek(std::size_t count);
    // The bytes not yet read up to the end of their first line at least (or
    // MaxLine of them, or the end), without taking them: what tells a log's
    // format, without waiting on a pipe for more than its first line.
    std::string_view Head();

    enum class Line { Read, TooLong, End };
    // The next line without its end (LF, CR LF, or a last line without
    // one), valid until the next call. TooLong: a line of over MaxLine
    // bytes, skipped to its end; one that runs on for NoTextAfter bytes is a
    // LogError.
    Line NextLine(std::string_view &line);
    // The number of the line NextLine gave last, from 1.
    std::uint64_t LineNumber() const { return lineNumber; }

    // Takes up to count bytes into out; fewer only at the end.
    std::size_t Read(void *out, std::size_t count);
    // Of the next byte to be read, from the start.
    std::uint64_t Offset() const { return offset; }

private:
    // Reads more after the unread bytes, keeping them; false at the end.
    bool Fill();
    Line TakeLine(std::string_view &line, std::size_t length, std::size_t ending);
    Line SkipLongLine();

    int descriptor;
    std::string name;
    bool owned;
    bool regular = false;
    std::vector<char> buffer;
    std::size_t begin = 0; // of the unread bytes in buffer
    std::size_t end = 0;
    bool atEnd = false;
    std::uint64_t offset = 0;
    std::uint64_t lineNumber = 0;
};

} // namespace logs
