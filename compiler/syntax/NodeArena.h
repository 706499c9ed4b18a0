#pragma once
// The nodes of one tree (a parse, a binding) live in one arena: a large tree is built and
// released without a heap call per node. Every node's control block holds the arena, so it
// lives as long as any node of the tree, wherever and on whichever thread that node is released.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ZavikBasic::Compiler {

class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena();

    void* Allocate(std::size_t bytes, std::size_t alignment) {
        const std::uintptr_t start = (m_next + (alignment - 1)) & ~std::uintptr_t(alignment - 1);
        if (start >= m_next && start + bytes <= m_end && start + bytes >= start) {
            m_next = start + bytes;
            return reinterpret_cast<void*>(start);
        }
        return AllocateInNewBlock(bytes, alignment);
    }

private:
    void* AllocateInNewBlock(std::size_t bytes, std::size_t alignment);

    std::uintptr_t m_next = 0;
    std::uintptr_t m_end = 0;
    std::vector<void*> m_blocks;  // blocks of one size, shared with later trees when released
    std::vector<void*> m_large;   // requests too large for a block
};

template <class T>
class ArenaAllocator {
public:
    using value_type = T;
    explicit ArenaAllocator(std::shared_ptr<NodeArena> arena) noexcept : m_arena(std::move(arena)) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : m_arena(other.Arena()) {}

    T* allocate(std::size_t count) { return static_cast<T*>(m_arena->Allocate(count * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) noexcept {}  // the arena frees everything at once
    const std::shared_ptr<NodeArena>& Arena() const noexcept { return m_arena; }
    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return m_arena == other.Arena();
    }

private:
    std::shared_ptr<NodeArena> m_arena;
};

// A shared node of type T made in the arena.
template <class T, class... Args>
std::shared_ptr<const T> MakeInArena(const std::shared_ptr<NodeArena>& arena, Args&&... args) {
    return std::allocate_shared<const T>(ArenaAllocator<T>(arena), std::forward<Args>(args)...);
}

}  // namespace ZavikBasic::Compiler
