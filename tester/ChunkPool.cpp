#include "ChunkPool.h"

#include <new>
#include <sys/mman.h>

namespace tester {
namespace {

// Chunks are mapped on their own, not taken from the heap, so that a chunk
// let go is given back to the system whole and never leaves the heap
// fragmented behind it.
std::uint8_t *Allocate()
{
    void *memory = ::mmap(nullptr, ChunkPool::ChunkBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Huge pages, where the system offers them, make a new chunk cost a few
    // page faults rather than a thousand.
    ::madvise(memory, ChunkPool::ChunkBytes, MADV_HUGEPAGE);
    return static_cast<std::uint8_t *>(memory);
}

void Release(std::uint8_t *memory) { ::munmap(memory, ChunkPool::ChunkBytes); }

} // namespace

std::shared_ptr<ChunkPool> ChunkPool::Create(std::size_t keep)
{
    return std::shared_ptr<ChunkPool>(new ChunkPool(keep));
}

ChunkPool::~ChunkPool()
{
    for (std::uint8_t *memory : free)
        Release(memory);
}

ChunkPool::Chunk ChunkPool::Take()
{
    std::uint8_t *memory = nullptr;
    {
        std::lock_guard lock(mutex);
        if (!free.empty()) {
            memory = free.back();
            free.pop_back();
        }
    }
    if (!memory)
        memory = Allocate();
    return Chunk(memory, [pool = shared_from_this()](std::uint8_t *given) { pool->Give(given); });
}

void ChunkPool::Give(std::uint8_t *memory)
{
    {
        std::lock_guard lock(mutex);
        if (free.size() < keep) {
            free.push_back(memory);
            return;
        }
    }
    Release(memory);
}

} // namespace tester
