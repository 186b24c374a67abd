#include "ChunkPool.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace tester {
namespace {

constexpr std::size_t HugePageBytes = std::size_t(2) << 20;
static_assert(ChunkPool::ChunkBytes % HugePageBytes == 0);

std::uint8_t *Allocate()
{
    void *memory = std::aligned_alloc(HugePageBytes, ChunkPool::ChunkBytes);
    if (!memory)
        throw std::bad_alloc();
    // Huge pages, where the system offers them, make a new chunk cost two
    // page faults rather than a thousand.
    ::madvise(memory, ChunkPool::ChunkBytes, MADV_HUGEPAGE);
    return static_cast<std::uint8_t *>(memory);
}

} // namespace

std::shared_ptr<ChunkPool> ChunkPool::Create(std::size_t keep)
{
    return std::shared_ptr<ChunkPool>(new ChunkPool(keep));
}

ChunkPool::~ChunkPool()
{
    for (std::uint8_t *memory : free)
        std::free(memory);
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
    std::free(memory);
}

} // namespace tester
