#include "NodeArena.h"

#include <mutex>
#include <new>

namespace ZavikBasic::Compiler {

namespace {

// Blocks stay below the allocator's default threshold for mapping memory of its own, and
// released blocks are kept for the next tree: without that, every analysis would map fresh
// pages and have the kernel clear them.
constexpr std::size_t BlockSize = 120 * 1024;
constexpr std::size_t KeptBlockLimit = 256;  // about 30 MB

struct BlockPool {
    std::mutex Mutex;
    std::vector<void*> Blocks;
};

BlockPool& Pool() {
    static BlockPool* const pool = new BlockPool;  // never destroyed: arenas may outlive static destruction
    return *pool;
}

void* TakeBlock() {
    BlockPool& pool = Pool();
    {
        std::lock_guard lock(pool.Mutex);
        if (!pool.Blocks.empty()) {
            void* block = pool.Blocks.back();
            pool.Blocks.pop_back();
            return block;
        }
    }
    return ::operator new(BlockSize);
}

}  // namespace

NodeArena::~NodeArena() {
    for (void* block : m_large) ::operator delete(block);
    if (m_blocks.empty()) return;
    BlockPool& pool = Pool();
    std::lock_guard lock(pool.Mutex);
    for (void* block : m_blocks) {
        if (pool.Blocks.size() < KeptBlockLimit)
            pool.Blocks.push_back(block);
        else
            ::operator delete(block);
    }
}

void* NodeArena::AllocateInNewBlock(std::size_t bytes, std::size_t alignment) {
    if (bytes + alignment > BlockSize / 4) {
        // Rare: its own allocation, aligned by hand.
        m_large.reserve(m_large.size() + 1);
        void* raw = ::operator new(bytes + alignment);
        m_large.push_back(raw);
        const auto start = (reinterpret_cast<std::uintptr_t>(raw) + (alignment - 1)) & ~std::uintptr_t(alignment - 1);
        return reinterpret_cast<void*>(start);
    }
    m_blocks.reserve(m_blocks.size() + 1);
    void* block = TakeBlock();
    m_blocks.push_back(block);
    m_next = reinterpret_cast<std::uintptr_t>(block);
    m_end = m_next + BlockSize;
    return Allocate(bytes, alignment);
}

}  // namespace ZavikBasic::Compiler
