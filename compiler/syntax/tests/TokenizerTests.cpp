#include "compiler/syntax/SyntaxErrorException.h"
#include "compiler/syntax/Tokenizer.h"

#include <gtest/gtest.h>

namespace ZavikBasic::Compiler {
namespace {

std::vector<Token> Tok(const QString& text) { return Tokenizer::Tokenize(text, QStringLiteral("f.zb"), 1).ToVector(); }

TEST(Tokenizer, Smoke) {
    auto t = Tok(QStringLiteral("x = \"it's\" ' comment"));
    ASSERT_EQ(t.size(), 3u);
}

}  // namespace
}  // namespace ZavikBasic::Compiler
