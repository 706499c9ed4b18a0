// The scheduling rules of document analyses: the debounce by text length, the output
// text of a diagnostic, and which request's result may still be applied.
#include "ide/editor/AnalysisScheduling.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

TEST(AnalysisScheduling, LongTextsWaitLonger) {
    EXPECT_EQ(GetAnalysisDebounceMilliseconds(QString()), 120);
    EXPECT_EQ(GetAnalysisDebounceMilliseconds(QString(16383, u'x')), 120);
    EXPECT_EQ(GetAnalysisDebounceMilliseconds(QString(16384, u'x')), 220);
}

TEST(AnalysisScheduling, DiagnosticsShowTheirLocationOnce) {
    struct Case {
        const char* message;
        int line;
        int column;
        const char* fileName;
        const char* expected;
    } cases[] = {
        {"unknown routine 'Foo'", 3, 5, "", "unknown routine 'Foo'"},
        {"unknown routine 'Foo'", 3, 5, "  ", "unknown routine 'Foo'"},
        {"unknown routine 'Foo'", 3, 5, "/src/game.zb", "/src/game.zb:3:5: unknown routine 'Foo'"},
        {"<editor>:2:7: syntax error: expected Then", 2, 7, "<editor>", "<editor>:2:7: syntax error: expected Then"},
        {"/SRC/Game.zb:2:7: semantic error: x", 2, 7, "/src/game.zb", "/SRC/Game.zb:2:7: semantic error: x"},
        // Another place in the message is no location of this diagnostic.
        {"<editor>:1:1: x", 2, 7, "<editor>", "<editor>:2:7: <editor>:1:1: x"},
    };
    for (const Case& c : cases) {
        const EditorDiagnostic diagnostic{QString::fromUtf8(c.message), c.line, c.column, 0,
                                          QString::fromUtf8(c.fileName)};
        EXPECT_EQ(FormatDiagnosticForOutput(diagnostic), QString::fromUtf8(c.expected));
    }
}

TEST(AnalysisScheduling, OnlyTheLatestRequestIsCurrent) {
    DocumentAnalysisRequests requests;
    const AnalysisTicket first = requests.QueueDebounced();
    EXPECT_TRUE(requests.IsCurrent(first));
    const AnalysisTicket second = requests.QueueDebounced();
    EXPECT_TRUE(first.Token.IsCancellationRequested());
    EXPECT_FALSE(requests.IsCurrent(first));
    EXPECT_TRUE(requests.IsCurrent(second));
    EXPECT_GT(second.Generation, first.Generation);

    // The immediate path cancels the waiting request and leaves none behind.
    const AnalysisTicket immediate = requests.BeginImmediate();
    EXPECT_TRUE(second.Token.IsCancellationRequested());
    EXPECT_FALSE(requests.HasPending());
    EXPECT_TRUE(requests.IsCurrent(immediate));
    EXPECT_FALSE(immediate.Token.CanBeCanceled());

    // A keystroke after it makes its result stale too.
    const AnalysisTicket typed = requests.QueueDebounced();
    EXPECT_FALSE(requests.IsCurrent(immediate));
    EXPECT_TRUE(requests.IsCurrent(typed));
}

}  // namespace
