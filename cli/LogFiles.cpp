// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFiles.h"

#include "Errors.h"
#include "SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

FileCalls SystemFileCalls()
{
    return {[](const QString &path) {
                return ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            },
            ::write};
}

QString SequenceName(const QString &path, long long sequence)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot that starts the file's name (".log") is no extension's.
    const qsizetype at = dot > slash + 1 ? dot : path.size();
    return path.left(at) + QStringLiteral("-%1").arg(sequence, SequenceDigits, 10, QLatin1Char('0')) + path.mid(at);
}

LogFiles::LogFiles() : rotation{}, calls(SystemFileCalls()), file(false), name(QStringLiteral("standard output")), fd(STDOUT_FILENO) {}

LogFiles::LogFiles(const QString &path, Rotation rotation, std::int64_t startNs, FileCalls calls)
    : path(path), rotation(rotation), calls(std::move(calls)), file(true), nextCutNs(startNs + rotation.periodNs)
{
    Open();
}

LogFiles::~LogFiles()
{
    if (file && fd >= 0)
        ::close(fd);
}

void LogFiles::Open()
{
    ++sequence;
    name = rotation.Cuts() ? SequenceName(path, sequence) : path;
    if (rotation.Cuts() && sequence >= 1000000)
        throw RunError(QStringLiteral("%1 would be the millionth file of the log, whose names would no longer "
                                      "sort in order: cut it into larger files")
                           .arg(name));
    fd = calls.open(name);
    if (fd < 0)
        throw RunError(QStringLiteral("cannot write %1: %2").arg(name, platform::SystemErrorText(errno)));
    fileBytes = 0;
}

void LogFiles::Close()
{
    const int closing = fd;
    fd = -1;
    // On the disk before the next file starts, so that a crash later loses
    // none of the files that are done.
    const bool synced = ::fdatasync(closing) == 0 || errno == EINVAL;
    const int error = errno;
    if (::close(closing) != 0 || !synced)
        throw RunError(QStringLiteral("writing to %1 failed: %2").arg(name, platform::SystemErrorText(synced ? errno : error)));
}

void LogFiles::Write(const char *data, std::size_t size)
{
    const int error = WriteAll(fd, data, size, calls.write);
    if (error == 0) {
        fileBytes += size;
        return;
    }
    // Some of the lines may have gone, the last cut short: the file is
    // cut back to its last whole line.
    if (file) {
        [[maybe_unused]] const int ignored = ::ftruncate(fd, off_t(fileBytes));
    }
    throw RunError(QStringLiteral("writing to %1 failed: %2").arg(name, platform::SystemErrorText(error)));
}

void LogFiles::Rewrite(std::uint64_t offset, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            throw RunError(QStringLiteral("writing to %1 failed: %2")
                               .arg(name, platform::SystemErrorText(done < 0 ? errno : EIO)));
        data += done;
        offset += std::uint64_t(done);
        size -= std::size_t(done);
    }
}

bool LogFiles::MovePeriod(std::int64_t arrivedNs, std::uint64_t held)
{
    // Periods without a frame make no file.
    while (nextCutNs <= arrivedNs)
        nextCutNs += rotation.periodNs;
    return held != 0;
}

void LogFiles::Cut()
{
    Close();
    Open();
}

void LogFiles::Finish()
{
    if (file && fd >= 0)
        Close();
}

} // namespace cli
