// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

namespace cli {

// The write system call, or what a test puts in its place.
using WriteCall = std::function<ssize_t(int fd, const void *data, std::size_t size)>;

// Writes all size bytes to fd, however many calls it takes; 0 when they went,
// or the errno of the write that failed.
int WriteAll(int fd, const char *data, std::size_t size, const WriteCall &write = ::write);

// Writes a command's result to standard output at once. A result that does
// not arrive (a full disk, /dev/full) is a RunError naming
// standard output, so that the command exits 1 instead of 0.
void PrintResult(const QString &text);

} // namespace cli
