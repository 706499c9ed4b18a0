// The analysis of the file named at launch, made before the window: given only for the input
// it was made from.
#include "ide/editor/EditorAnalysisRoot.h"
#include "ide/editor/LargeDocument.h"
#include "ide/assistant/tests/WorkspaceFileBytes.h"
#include "ide/ui/LaunchAnalysis.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

TEST(LaunchAnalysis, IsGivenOnlyForTheInputItWasMadeFrom) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("main.zb"));
    ZavikBasic::Ide::Assistant::Testing::WriteBytes(
        path, "Function Twice(a)\r\n    Return a * 2\r\nEnd Function\r\nPrint Twice(2)\r\n");
    const QString text = QStringLiteral("Function Twice(a)\n    Return a * 2\nEnd Function\nPrint Twice(2)\n");
    const auto alone = BuildSourceOverrides({{path, text}});

    const auto launch = LaunchAnalysis::Start(path);
    const auto analysis = launch->TakeFor(text, path, path, alone);  // the file as the editor holds it
    ASSERT_TRUE(analysis.has_value());
    ASSERT_EQ(analysis->Routines().size(), 1u);
    EXPECT_EQ(analysis->Routines().front().Name, QStringLiteral("Twice"));

    const QString edited = text + QStringLiteral("Print 1\n");
    EXPECT_FALSE(launch->TakeFor(edited, path, path, BuildSourceOverrides({{path, edited}})));
    const QString other = folder.filePath(QStringLiteral("other.zb"));
    EXPECT_FALSE(launch->TakeFor(text, path, other, alone));  // another main program
    EXPECT_FALSE(launch->TakeFor(text, path, path, BuildSourceOverrides({{path, text}, {other, QString()}})));
}

TEST(LaunchAnalysis, AFileThatCannotBeReadGivesNothing) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing.zb"));
    EXPECT_FALSE(
        LaunchAnalysis::Start(path)->TakeFor(QString(), path, path, BuildSourceOverrides({{path, QString()}})));
}

// A file that opens as a large document gets no analysis in the window, so none is made for
// it at launch either (it would hold the window's memory for nothing).
TEST(LaunchAnalysis, ALargeDocumentIsNotAnalysed) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.zb"));
    QByteArray bytes;
    for (int i = 0; i <= LargeDocumentLines; ++i) bytes += "x = 1\n";
    ZavikBasic::Ide::Assistant::Testing::WriteBytes(path, bytes);
    const QString text = QString::fromUtf8(bytes);
    ASSERT_TRUE(IsLargeDocument(text));
    EXPECT_FALSE(LaunchAnalysis::Start(path)->TakeFor(text, path, path, BuildSourceOverrides({{path, text}})));
}

}  // namespace
