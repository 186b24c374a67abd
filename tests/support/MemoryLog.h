// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSink.h"
#include "ByteSource.h"

#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

// A log in memory, for the log formats' tests, fuzz targets and benchmarks:
// what a writer writes gathered in a string; bytes read through a memory
// file, as a reader reads a file of that name.
class StringSink : public logs::ByteSink {
public:
    explicit StringSink(std::string name = "memory") : ByteSink(std::move(name)) {}

    std::string text;

protected:
    void Put(const char *data, std::size_t size) override { text.append(data, size); }
};

inline std::unique_ptr<logs::ByteSource> MemorySource(std::string_view bytes, std::string name = "memory")
{
    const int descriptor = ::memfd_create("log", MFD_CLOEXEC);
    std::size_t done = 0;
    while (descriptor >= 0 && done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            break;
        done += std::size_t(written);
    }
    ::lseek(descriptor, 0, SEEK_SET);
    return std::make_unique<logs::ByteSource>(descriptor, std::move(name), true);
}
