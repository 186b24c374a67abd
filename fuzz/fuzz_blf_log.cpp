// SPDX-License-Identifier: GPL-3.0-or-later
// A BLF file of arbitrary bytes, read from memory as from a pipe: the
// reader ends (no loop, whatever the lengths claim), gives frames within
// what frames can be, names every skip at an offset inside the file, and
// holds no more memory than a constant and a few times the input, however
// long the objects and containers say they are.

#include "BlfReader.h"
#include "ByteSource.h"
#include "Check.h"
#include "LogError.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t live = 0;
std::size_t peak = 0;

// The reader's buffers and a few skips kept: a constant.
constexpr std::size_t ConstantMemory = 1 << 20;

} // namespace

void *operator new(std::size_t size)
{
    void *memory = std::malloc(size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    live += malloc_usable_size(memory);
    peak = std::max(peak, live);
    return memory;
}

void operator delete(void *memory) noexcept
{
    if (!memory)
        return;
    live -= malloc_usable_size(memory);
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept { operator delete(memory); }
void *operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void *memory) noexcept { operator delete(memory); }
void operator delete[](void *memory, std::size_t) noexcept { operator delete(memory); }
// libFuzzer's own allocations too, so that every pair matches.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void *memory, const std::nothrow_t &) noexcept { operator delete(memory); }
void operator delete[](void *memory, const std::nothrow_t &) noexcept { operator delete(memory); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int descriptor = memfd_create("fuzz_blf_log", MFD_CLOEXEC);
    FUZZ_CHECK(descriptor >= 0);
    FUZZ_CHECK(::write(descriptor, data, size) == ssize_t(size));
    FUZZ_CHECK(::lseek(descriptor, 0, SEEK_SET) == 0);
    const std::size_t before = live;
    peak = live;
    {
        logs::ByteSource source(descriptor, "fuzz.blf", true);
        try {
            logs::BlfReader reader(source, false);
            logs::LogFrame frame;
            std::uint64_t frames = 0;
            while (reader.Next(frame)) {
                FUZZ_CHECK(frame.dlc <= 15);
                FUZZ_CHECK(frame.length <= (frame.fd ? 64 : 8));
                FUZZ_CHECK(frame.id <= 0x1FFFFFFF);
                FUZZ_CHECK(frame.interface.size() >= 4 && frame.interface.substr(0, 3) == "can");
                // Every frame object is at least 48 bytes of the stream.
                FUZZ_CHECK(++frames <= std::uint64_t(size) * 1000);
            }
            for (const logs::Skip &skip : reader.Skips()) {
                FUZZ_CHECK(skip.where.rfind("fuzz.blf:", 0) == 0);
                FUZZ_CHECK(std::stoull(skip.where.substr(9)) <= size);
                FUZZ_CHECK(!skip.reason.empty());
            }
        } catch (const logs::LogError &) {
            // Not a BLF file.
        }
    }
    FUZZ_CHECK(peak - before <= ConstantMemory + 4 * size);
    return 0;
}
