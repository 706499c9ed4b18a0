#pragma once
// The largest fixed array a program may declare. Anything below the limit must build (large
// arrays live on the heap); a size whose element count or byte size passes it is refused
// before C is written, since C compilers and linkers reject such objects with their own text.

#include "SemanticType.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ZavikBasic::Compiler::ArraySizeLimit {

inline constexpr std::int64_t MaximumBytes = std::int64_t(1) << 40;

// Bytes of one element in the generated program.
std::int64_t ElementBytes(eSemanticType type);

// The index of the first size that makes the array too large (negative, or the running
// byte size over the limit), or nullopt. An unknown size (nullopt, sized at run time) and a
// size of 0 count as 1: C still lays out the rows of the other dimensions.
std::optional<std::size_t> FirstSizeOverLimit(const std::vector<std::optional<std::int64_t>>& sizes,
                                              eSemanticType elementType);

}  // namespace ZavikBasic::Compiler::ArraySizeLimit
