#pragma once
// The nodes of one tree (a parse, a binding) live in one arena: a large tree is built and
// released without a heap call per node. Every node's control block holds the arena, so it
// lives as long as any node of the tree, wherever and on whichever thread that node is released.

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>

namespace ZavikBasic::Compiler {

class NodeArena {
public:
    void* Allocate(std::size_t bytes, std::size_t alignment) { return m_resource.allocate(bytes, alignment); }

private:
    std::pmr::monotonic_buffer_resource m_resource{16 * 1024};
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
