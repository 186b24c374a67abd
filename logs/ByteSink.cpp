// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteSink.h"

#include "LogError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace logs {
namespace {

constexpr std::size_t BlockSize = 64 * 1024;

// Writes all of size bytes to descriptor; the error of the write that failed.
int PutAll(int descriptor, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        data += written;
        size -= std::size_t(written);
    }
    return 0;
}

} // namespace

ByteSink::ByteSink(std::string name) : name(std::move(name)) { block.reserve(BlockSize); }

void ByteSink::Write(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    written += size;
    if (block.size() + size > BlockSize) {
        Flush();
        if (size >= BlockSize) {
            Put(bytes, size);
            return;
        }
    }
    block.insert(block.end(), bytes, bytes + size);
}

void ByteSink::Flush()
{
    if (block.empty())
        return;
    Put(block.data(), block.size());
    block.clear();
}

bool ByteSink::Rewrite(std::uint64_t, const void *, std::size_t) { return false; }

void ByteSink::Fail(int error) const
{
    throw LogError(QString::fromStdString("cannot write " + name + ": " + std::strerror(error)));
}

DescriptorSink::DescriptorSink(int descriptor, std::string name) : ByteSink(std::move(name)), descriptor(descriptor) {}

void DescriptorSink::Put(const char *data, std::size_t size)
{
    if (const int error = PutAll(descriptor, data, size))
        Fail(error);
}

FileSink::FileSink(const std::string &path) : ByteSink(path), path(path)
{
    std::string pattern = path + ".XXXXXX";
    descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        Fail(errno);
    temporary = pattern;
}

FileSink::~FileSink()
{
    if (descriptor >= 0) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
    }
}

void FileSink::Put(const char *data, std::size_t size)
{
    if (const int error = PutAll(descriptor, data, size))
        Fail(error);
}

bool FileSink::Rewrite(std::uint64_t offset, const void *data, std::size_t size)
{
    Flush();
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t done = ::pwrite(descriptor, bytes, size, off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            Fail(done < 0 ? errno : EIO);
        bytes += done;
        offset += std::uint64_t(done);
        size -= std::size_t(done);
    }
    return true;
}

void FileSink::Commit()
{
    Flush();
    // A new file is readable as one made by the user's umask would be.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(descriptor, 0666 & ~mask) != 0 || ::fsync(descriptor) != 0)
        Fail(errno);
    const int closed = ::close(descriptor);
    descriptor = -1;
    if (closed != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(error);
    }
}

} // namespace logs
