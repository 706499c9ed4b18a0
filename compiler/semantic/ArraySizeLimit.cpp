#include "ArraySizeLimit.h"

namespace ZavikBasic::Compiler::ArraySizeLimit {

std::int64_t ElementBytes(eSemanticType type) {
    switch (type) {
    case eSemanticType::Boolean: return 1;
    case eSemanticType::Float: return 4;
    default: return 8;  // long long, double and pointers
    }
}

std::optional<std::size_t> FirstSizeOverLimit(const std::vector<std::optional<std::int64_t>>& sizes,
                                              eSemanticType elementType) {
    std::int64_t bytes = ElementBytes(elementType);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (!sizes[i]) continue;
        const std::int64_t size = *sizes[i];
        if (size < 0) return i;
        // A size of 0 still leaves the other dimensions' row types for C to lay out.
        if (size == 0) continue;
        if (bytes > MaximumBytes / size) return i;  // bytes * size > MaximumBytes, without overflowing
        bytes *= size;
    }
    return std::nullopt;
}

}  // namespace ZavikBasic::Compiler::ArraySizeLimit
