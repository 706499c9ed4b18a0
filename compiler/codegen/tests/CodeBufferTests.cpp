// The emitter's text buffer, and the pieces that a writer gets from it.

#include "CEmitterTestSupport.h"
#include "compiler/codegen/CodeBuffer.h"

#include <QStringList>
#include <limits>

namespace ZavikBasic::Compiler {
namespace {

// Each value goes through a fresh buffer, so no earlier text is mixed in, and must read exactly as
// QString::number writes it; the list includes both limits of long long.
TEST(CodeBufferTest, NumbersAreWrittenAsQStringWritesThem) {
    const long long values[] = {
        0, 7, -7, 1234567890123LL, std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()};
    for (long long value : values) {
        CodeBuffer buffer;
        buffer << value;
        EXPECT_EQ(buffer.ToString(), QString::number(value)) << value;
    }
}

TEST(CodeBufferTest, TextCanBeEnclosedAndTakenBackAfterAMark) {
    CodeBuffer buffer;
    buffer << u"x = ";
    const qsizetype mark = buffer.Size();
    buffer << u"a + " << QStringLiteral("b");
    // Insert puts "(" in front of text already written after the mark, so Since and TakeSince both
    // see "(a + b)"; TakeSince also removes it, leaving "x = ".
    buffer.Insert(mark, u"(");
    buffer << u')';
    EXPECT_EQ(buffer.Since(mark), QStringView(u"(a + b)"));
    EXPECT_EQ(buffer.TakeSince(mark), QStringLiteral("(a + b)"));
    EXPECT_EQ(buffer.ToString(), QStringLiteral("x = "));
}

TEST(CodeBufferTest, GrowsPastItsFirstStorageWithoutLosingText) {
    CodeBuffer buffer;
    QString expected;
    for (int i = 0; i < 5000; ++i) {
        // The loop writes 5000 lines, "piece 0\n" through "piece 4999\n", so a lost or reordered
        // piece shows up in the comparison.
        buffer << u"piece " << i << u'\n';
        expected += QStringLiteral("piece ") + QString::number(i) + QLatin1Char('\n');
    }
    EXPECT_EQ(buffer.ToString(), expected);
}

// Keeps every text it is given, as a writer may.
class KeepingWriter final : public TextWriter {
public:
    void Write(const QString& text) override { pieces.push_back(text); }
    QStringList pieces;
};

TEST(CodeBufferTest, AWriterThatKeepsItsPiecesGetsTheWholeProgram) {
    QString source = QStringLiteral("Dim total%\n");
    // 3000 assignment lines make the emitted C long enough to reach the writer in several Write
    // calls; joined in order, they must equal the text that StringWriter collects for the same
    // bound program.
    for (int i = 0; i < 3000; ++i) source += QStringLiteral("total% = total% + %1\n").arg(i);
    const auto program = Testing::BindSource(source);
    KeepingWriter keeping;
    CEmitter::Emit(&keeping, program, Testing::EmitTestSourceFile());
    ASSERT_GT(keeping.pieces.size(), 2);  // large enough to come in several pieces
    EXPECT_EQ(keeping.pieces.join(QString()), Testing::EmitProgram(program));
}

}  // namespace
}  // namespace ZavikBasic::Compiler
