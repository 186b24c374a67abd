#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tester {

// Blocks of memory that received datagrams are written into by the kernel and
// read from by the window, recycled instead of freed: under a flood the
// receiver then neither allocates nor takes page faults once the blocks in
// use have been touched.
class ChunkPool : public std::enable_shared_from_this<ChunkPool> {
public:
    static constexpr std::size_t ChunkBytes = std::size_t(4) << 20;
    // ChunkBytes of memory; it goes back to the pool with its last owner.
    using Chunk = std::shared_ptr<std::uint8_t[]>;

    // keep bounds the free chunks held for reuse; the rest are freed.
    static std::shared_ptr<ChunkPool> Create(std::size_t keep);
    ~ChunkPool();

    ChunkPool(const ChunkPool &) = delete;
    ChunkPool &operator=(const ChunkPool &) = delete;

    Chunk Take();

private:
    explicit ChunkPool(std::size_t keep) : keep(keep) {}
    void Give(std::uint8_t *memory);

    const std::size_t keep;
    std::mutex mutex;
    std::vector<std::uint8_t *> free;
};

} // namespace tester
