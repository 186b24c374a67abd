// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteSource.h"

#include "LogError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace logs {
namespace {

constexpr std::size_t BufferSize = 4 * ByteSource::MaxLine;

[[noreturn]] void Fail(const std::string &name, const std::string &reason)
{
    throw LogError(QString::fromStdString("cannot read " + name + ": " + reason));
}

} // namespace

std::unique_ptr<ByteSource> ByteSource::Open(const std::string &path)
{
    if (path == "-")
        return std::make_unique<ByteSource>(STDIN_FILENO, "standard input", false);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        Fail(path, std::strerror(errno));
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        Fail(path, "it is a directory");
    }
    return std::make_unique<ByteSource>(descriptor, path, true);
}

ByteSource::ByteSource(int descriptor, std::string name, bool owned)
    : descriptor(descriptor), name(std::move(name)), owned(owned), buffer(BufferSize)
{
    struct stat status {};
    regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

ByteSource::~ByteSource()
{
    if (owned)
        ::close(descriptor);
}

bool ByteSource::Fill()
{
    if (atEnd)
        return false;
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    if (end == buffer.size())
        return true;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer.data() + end, buffer.size() - end);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(name, std::strerror(errno));
        if (got == 0) {
            atEnd = true;
            return false;
        }
        end += std::size_t(got);
        return true;
    }
}

std::string_view ByteSource::Peek(std::size_t count)
{
    count = std::min(count, MaxLine);
    while (end - begin < count && Fill()) {
    }
    return {buffer.data() + begin, std::min(count, end - begin)};
}

std::string_view ByteSource::Head()
{
    while (end - begin < MaxLine && !std::memchr(buffer.data() + begin, '\n', end - begin) && Fill()) {
    }
    return {buffer.data() + begin, std::min(MaxLine, end - begin)};
}

ByteSource::Line ByteSource::NextLine(std::string_view &line)
{
    std::size_t searched = 0;
    for (;;) {
        const std::size_t unread = end - begin;
        const char *start = buffer.data() + begin;
        const auto *found = static_cast<const char *>(std::memchr(start + searched, '\n', unread - searched));
        if (found && std::size_t(found - start) <= MaxLine)
            return TakeLine(line, std::size_t(found - start), 1);
        if (found || unread > MaxLine)
            return SkipLongLine();
        searched = unread;
        if (!Fill())
            return unread == 0 ? Line::End : TakeLine(line, unread, 0);
    }
}

ByteSource::Line ByteSource::TakeLine(std::string_view &line, std::size_t length, std::size_t ending)
{
    const char *start = buffer.data() + begin;
    begin += length + ending;
    offset += length + ending;
    ++lineNumber;
    if (length > 0 && start[length - 1] == '\r')
        --length;
    line = std::string_view(start, length);
    return Line::Read;
}

ByteSource::Line ByteSource::SkipLongLine()
{
    ++lineNumber;
    const std::uint64_t start = offset;
    for (;;) {
        // Endless bytes with no line end (/dev/zero) are no text log.
        if (offset - start > NoTextAfter)
            Fail(name, "line " + std::to_string(lineNumber) + " runs on for more than " +
                           std::to_string(NoTextAfter >> 20) + " MB: not a text log");
        const char *start = buffer.data() + begin;
        if (const auto *found = static_cast<const char *>(std::memchr(start, '\n', end - begin))) {
            const std::size_t taken = std::size_t(found - start) + 1;
            begin += taken;
            offset += taken;
            return Line::TooLong;
        }
        offset += end - begin;
        begin = end;
        if (!Fill())
            return Line::TooLong;
    }
}

std::size_t ByteSource::Read(void *out, std::size_t count)
{
    auto *to = static_cast<char *>(out);
    std::size_t done = 0;
    while (done < count) {
        if (begin == end && !Fill())
            break;
        const std::size_t take = std::min(count - done, end - begin);
        std::memcpy(to + done, buffer.data() + begin, take);
        begin += take;
        offset += take;
        done += take;
    }
    return done;
}

} // namespace logs
