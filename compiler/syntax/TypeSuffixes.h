#pragma once
// The characters that end a typed name (count%, name$), for the tokenizer and the name lookups.

namespace ZavikBasic::Compiler {

// In the order in which a name written without a suffix tries its suffixed variants.
inline constexpr char16_t TypeSuffixes[] = {u'$', u'%', u'!', u'#'};

inline constexpr bool IsTypeSuffix(char16_t c) {
    for (char16_t suffix : TypeSuffixes)
        if (c == suffix) return true;
    return false;
}

}  // namespace ZavikBasic::Compiler
