#include "compiler/syntax/NodeArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace ZavikBasic::Compiler {
namespace {

// Mixed sizes and alignments over many blocks, and requests too large for a block: every
// piece is aligned, writable and apart from every other.
TEST(NodeArenaTest, PiecesAreAlignedAndApart) {
    NodeArena arena;
    std::vector<std::pair<std::uintptr_t, std::size_t>> pieces;
    const std::size_t sizes[] = {1, 8, 24, 40, 100, 7, 64, 200 * 1024, 3, 48 * 1024};
    const std::size_t alignments[] = {1, 8, 16, 8, 4, 2, 64, 16, 1, 32};
    for (int round = 0; round < 2000; ++round) {
        const std::size_t size = sizes[round % 10];
        const std::size_t alignment = alignments[round % 10];
        void* piece = arena.Allocate(size, alignment);
        ASSERT_NE(piece, nullptr);
        const auto address = reinterpret_cast<std::uintptr_t>(piece);
        EXPECT_EQ(address % alignment, 0u) << "size " << size;
        std::memset(piece, round & 0xFF, size);
        pieces.emplace_back(address, size);
    }
    std::sort(pieces.begin(), pieces.end());
    for (std::size_t i = 1; i < pieces.size(); ++i)
        ASSERT_LE(pieces[i - 1].first + pieces[i - 1].second, pieces[i].first) << "piece " << i;
}

// A tree's nodes keep their arena alive; a later arena builds on the blocks it gave back.
TEST(NodeArenaTest, NodesKeepTheirArenaAlive) {
    std::shared_ptr<const std::vector<int>> kept;
    {
        auto arena = std::make_shared<NodeArena>();
        kept = MakeInArena<std::vector<int>>(arena, std::vector<int>{1, 2, 3});
    }
    EXPECT_EQ(*kept, (std::vector<int>{1, 2, 3}));
    kept.reset();
    auto next = std::make_shared<NodeArena>();
    EXPECT_EQ(*MakeInArena<int>(next, 42), 42);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
