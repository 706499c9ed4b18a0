// No editor aid lets a tokenizer failure escape: every aid runs over every program of the
// repository and over each of its lines cut in half (open strings, half numbers, stray
// characters), and over lines the tokenizer refuses outright.

#include "EditorTestSupport.h"
#include "ide/editor/AutoCloseBlockAnalyzer.h"
#include "ide/editor/DocumentFormatter.h"
#include "ide/editor/EditorText.h"
#include "ide/editor/EditorTypingAids.h"
#include "ide/editor/LineColorizationCache.h"
#include "ide/editor/ScopeGuideCalculator.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

using namespace ZavikBasic::Ide;

namespace {

QStringList SampleTexts() {
    QStringList texts{
        QStringLiteral("x = 99999999999999999999\nIf 18446744073709551616 Then\nFor i = 1 To 99999999999999999999"),
        QStringLiteral("x = &H\ny = &HFFFFFFFFFFFFFFFFFF\nz = \"open\nw = @ ~ `\nDim a$ = \"\"\"\""),
        QStringLiteral("Rem\n\"\nEnd Rem\n'\n\n\r\n\t"),
    };
    QDirIterator it(QStringLiteral(ZB_SOURCE_DIR), {QStringLiteral("*.zb")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/build")) || path.contains(QLatin1String("/.git/"))) continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) texts.append(QString::fromUtf8(file.readAll()));
    }
    return texts;
}

// Each line cut in half, so that strings stay open and numbers and keywords break off.
QString HalvedLines(const QString& text) {
    QStringList lines = SplitEditorLines(text);
    for (QString& line : lines) line.truncate(line.size() / 2);
    return lines.join(u'\n');
}

void RunEveryAid(const QString& text) {
    FormatDocumentText(text, false, 4);
    ScopeGuideCalculator::Calculate(text);
    LineColorizationCache cache;
    const auto lines = SplitEditorLines(text);
    cache.GetOrBuildLineState(std::int32_t(lines.size()), ReadLinesOf(text));
    QString closer;
    for (std::int32_t n = 1; n <= std::min<std::int32_t>(std::int32_t(lines.size()), 40); ++n) {
        AutoCloseBlockAnalyzer::TryGetUnclosedBlockCloser(text, n, closer);
    }
    for (std::int32_t offset = 0; offset <= text.size();
         offset += std::max<std::int32_t>(1, std::int32_t(text.size()) / 50)) {
        ComputeAutoIndent(text, offset, QStringLiteral("  "));
        ComputeAutoCloseControlBlock(text, offset);
        ComputeReservedWordCasing(text, offset, 1);
    }
}

}  // namespace

TEST(EditorAids, NoTokenizerFailureEscapes) {
    const QStringList texts = SampleTexts();
    ASSERT_GT(texts.size(), 3);
    for (const QString& text : texts) {
        EXPECT_NO_THROW(RunEveryAid(text)) << text.left(80).toStdString();
        EXPECT_NO_THROW(RunEveryAid(HalvedLines(text))) << text.left(80).toStdString();
    }
}
