/*
 * Tests the editor's analysis of a document: texts without statements give the shared empty
 * analysis, an accepted program gives a semantic model and its routines, a refused one gives a
 * single located diagnostic and no model, and unknown-routine and runtime-helper checks add
 * diagnostics next to a model. EditorAnalysisBuilder::Analyze takes the document text, its path,
 * the main program's path and optional in-memory overrides; an empty path means an untitled
 * "<editor>" document. The multi-file tests use fixtures in the source folder and check which
 * document reports an error found in another file.
 */
#include "EditorTestSupport.h"
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/editor/EditorAnalysisDiagnostics.h"
#include "ide/editor/EditorAnalysisRoot.h"
#include "ide/editor/RuntimeHelperFacts.h"
#include "ide/editor/SyntaxColorization.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Compiler;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

QString Fixture(const char* name) {
    // From the source folder: __FILE__ may be relative to the build folder (compiler caches).
    return QStringLiteral(ZB_SOURCE_DIR "/ide/editor/tests/fixtures/analysis/") + Q(name);
}

// A file that fails to open is reported, but the test goes on with an empty text.
QString ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

EditorAnalysis AnalyzeText(const char* text) { return EditorAnalysisBuilder::Analyze(Q(text), {}, {}, nullptr); }

// Dereferences Diagnostics; the empty-analysis test checks that it is set even when there is
// nothing to report.
std::vector<std::string> Messages(const EditorAnalysis& analysis) {
    std::vector<std::string> out;
    for (const EditorDiagnostic& d : *analysis.Diagnostics) out.push_back(d.Message.toStdString());
    return out;
}

}  // namespace

TEST(EditorAnalysis, TextsWithoutStatementsGiveTheEmptyAnalysis) {
    // Whitespace, a comment line and a Rem block contain no statement.
    for (const char* text : {"", "   \n\t\n", "' only a comment\n\n", "Rem\n  notes\nEnd Rem\n"}) {
        SCOPED_TRACE(text);
        const EditorAnalysis analysis = AnalyzeText(text);
        EXPECT_EQ(analysis, EditorAnalysis::Empty());
        EXPECT_TRUE(analysis.Routines().empty());
        ASSERT_NE(analysis.Diagnostics, nullptr);
    }
}

TEST(EditorAnalysis, AcceptedProgramHasModelRoutinesAndFeedsTheColourer) {
    const EditorAnalysis analysis =
        AnalyzeText("Function Twice%(n%)\n  Dim k%\n  Return n% * 2\nEnd Function\nSay = Twice%(2)\n");
    ASSERT_NE(analysis.SemanticModel, nullptr);
    EXPECT_TRUE(analysis.Diagnostics->empty());
    ASSERT_EQ(analysis.Routines().size(), 1u);
    EXPECT_EQ(analysis.Routines()[0].Name, Q("Twice%"));
    const EditorAnalysisNames names = EditorAnalysisNames::FromRoutines(analysis.Routines());
    // Routine kinds are keyed by the upper-cased name, while local names keep their written case
    // and include the parameters.
    EXPECT_TRUE(names.RoutineKinds.contains(Q("TWICE%")));
    EXPECT_TRUE(names.LocalNames.contains(Q("n%")));
    EXPECT_TRUE(names.LocalNames.contains(Q("k%")));
}

TEST(EditorAnalysis, FirstErrorOfAnUntitledDocumentIsItsOnlyDiagnostic) {
    const EditorAnalysis analysis = AnalyzeText("a% = 1\nb% = (\nUnknownCall 1\n");
    EXPECT_EQ(analysis.SemanticModel, nullptr);
    ASSERT_EQ(analysis.Diagnostics->size(), 1u);
    const EditorDiagnostic& d = analysis.Diagnostics->front();
    EXPECT_EQ(d.FileName, Q("<editor>"));
    EXPECT_EQ(d.LineNumber, 2);
    // Build-check diagnostics carry length 0 and their location inside the message.
    EXPECT_EQ(d.Length, 0);
    EXPECT_TRUE(d.Message.startsWith(Q("<editor>:2:"))) << d.Message.toStdString();
}

TEST(EditorAnalysis, CrLfTextGivesTheSameDiagnosticsAsLf) {
    const QString lf = Q("x% = 1\nFoo(1, \")\", (2))\nBar\n");
    const EditorAnalysis a = EditorAnalysisBuilder::Analyze(lf, {}, {}, nullptr);
    const EditorAnalysis b = EditorAnalysisBuilder::Analyze(Crlf(lf), {}, {}, nullptr);
    // Equal diagnostics mean lines, columns and lengths do not count the '\r'; the two are the
    // unknown Foo and Bar.
    EXPECT_EQ(*a.Diagnostics, *b.Diagnostics);
    EXPECT_EQ(a.Diagnostics->size(), 2u);
}

TEST(EditorAnalysis, UnknownRoutineSpansTheCallOnItsLine) {
    const EditorAnalysis analysis = AnalyzeText("x% = 1\n  Foo(1, \"a)b\", (2)) ' trailing\nFoo\n");
    // Fields are message, line, column, length, file. "Foo(1, "a)b", (2))" is 18 characters from
    // column 3; the bare "Foo" spans only its name.
    const std::vector<EditorDiagnostic> expected = {
        {Q("unknown routine 'Foo'"), 2, 3, 18, Q("<editor>")},  // the ")" inside the string does not end it
        {Q("unknown routine 'Foo'"), 3, 1, 3, Q("<editor>")},   // a statement call without parentheses
    };
    ASSERT_NE(analysis.SemanticModel, nullptr);
    EXPECT_EQ(*analysis.Diagnostics, expected);
}

TEST(EditorAnalysis, InvocationSpanLength) {
    // Lines are 1-based; in the first line the doubled quote keeps ")" inside the string, so the
    // span runs to the last ")", 20 characters.
    const QStringList lines = {Q("  Foo(1, \"x)\"\"y\", (2)) + 1"), Q(""), Q("Foo   (a"), Q("Foo"), Q("Bar(()")};
    struct Case {
        std::int32_t line, column, nameLength, expected;
    } cases[] = {
        {1, 3, 3, 20},  // through the matching parenthesis; quotes and inner parentheses skipped
        {2, 1, 3, 3},   // empty line
        {3, 1, 3, 3},   // no closing parenthesis on the line
        {4, 1, 3, 3},   // no parenthesis at all
        {5, 1, 3, 3},   // unbalanced
        {9, 1, 4, 4},   // outside the lines
        {1, 99, 3, 3},  // column clamped to the last character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // In every case where no closing parenthesis can be matched, the span falls back to the
        // name's length.
        EXPECT_EQ(EditorAnalysisBuilder::GetInvocationSpanLength(lines, c.line, c.column, c.nameLength), c.expected);
    }
}

TEST(EditorAnalysis, RuntimeHelperArgumentChecks) {
    const std::string wrongType = "runtime helper 'KeyHit' expects argument 'keyCode' to be Integer";
    struct Case {
        const char* call;
        std::vector<std::string> messages;
    } cases[] = {
        {"keyhit(27)", {}},  // a whole literal without a point is an Integer
        {"KeyDown(32)", {}},
        {"KeyHit(-27)", {}},
        {"KeyHit(27.0)", {wrongType}},  // the point asks for a Double
        {"keyhit(1.5)", {wrongType}},   // the name as the table spells it
        {"KeyHit(99999999999)", {}},    // Integers have 64 bits
        {"KeyHit(&H1B)", {}},
        {"KeyHit(KEY_ESC)", {}},
        {"KeyHit(code%)", {}},
        {"KeyHit(-code%)", {}},
        {"KeyHit((code%))", {}},
        {"KeyHit(code% + 1)", {wrongType}},
        {"KeyHit(Not code%)", {wrongType}},
        {"KeyHit(Twice%(1))", {wrongType}},
        {"KeyDown(1.5)", {"runtime helper 'KeyDown' expects argument 'keyCode' to be Integer"}},
        {"KeyHit(Missing(1))", {"unknown routine 'Missing'", wrongType}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each call is put into a program that declares code%, name$ and an Integer function, so
        // only the argument under test varies.
        const QString text = Q("Dim code%\nDim name$\nFunction Twice%(n%)\n Return n%\nEnd Function\n"
                               "ok = ") +
                             Q(c.call) + Q("\n");
        // The cases show whole literals, negation, hex, constants, Integer variables and extra
        // parentheses accepted, while binary expressions, Not and calls are refused even when
        // their type is Integer; an unknown routine in the argument adds its own message first.
        const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(text, {}, {}, nullptr);
        ASSERT_NE(analysis.SemanticModel, nullptr) << Messages(analysis).front();
        EXPECT_EQ(Messages(analysis), c.messages);
    }
}

TEST(EditorAnalysis, HelperCallWithWrongCountIsTheAnalyzersError) {
    // A wrong argument count is refused by the semantic analysis itself, so there is no model and
    // one "semantic error".
    for (const char* text : {"Say = KeyHit()\n", "Say = KeyHit(1, 2)\n"}) {
        const EditorAnalysis analysis = AnalyzeText(text);
        EXPECT_EQ(analysis.SemanticModel, nullptr);
        ASSERT_EQ(analysis.Diagnostics->size(), 1u);
        EXPECT_TRUE(analysis.Diagnostics->front().Message.contains(Q("semantic error")));
    }
}

TEST(EditorAnalysis, RuntimeHelperFactsTable) {
    const auto& helpers = RuntimeHelperFacts::Signatures();
    ASSERT_EQ(helpers.size(), 2u);
    EXPECT_EQ(helpers[0].Name, Q("KeyHit"));
    EXPECT_EQ(helpers[1].Name, Q("KeyDown"));
    // Find ignores case and returns the table's own spelling; an unknown name gives nullptr.
    ASSERT_NE(RuntimeHelperFacts::Find(u"KEYDOWN"), nullptr);
    EXPECT_EQ(RuntimeHelperFacts::Find(u"KEYDOWN")->Name, Q("KeyDown"));
    EXPECT_EQ(RuntimeHelperFacts::Find(u"KeyUp"), nullptr);
}

TEST(EditorAnalysis, CompatibleTypes) {
    using T = eSemanticType;
    struct Case {
        T actual, expected;
        bool compatible;
    } cases[] = {
        {T::Integer, T::Integer, true}, {T::Unknown, T::String, true},  {T::Integer, T::Double, true},
        {T::Float, T::Double, true},    {T::Integer, T::Float, true},   {T::Double, T::Float, false},
        {T::Double, T::Integer, false}, {T::String, T::Integer, false}, {T::Boolean, T::Integer, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AreCompatibleTypes(c.actual, c.expected), c.compatible);
}

// ---- Programs of several files: fixtures/analysis ----

TEST(EditorAnalysisFiles, ImportedDocumentIsAnalysedInItsMainProgram) {
    const QString shapes = Fixture("shapes.zb");
    // The open document's text stands in for its file; its routines come with the main program's.
    const QString edited = ReadFile(shapes) + Q("\nSub Extra()\n    Missing 1\nEnd Sub\n");
    // The document's text stands in for shapes.zb when main.zb imports it, so the routines count
    // the whole program including Extra.
    const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(edited, shapes, Fixture("main.zb"), nullptr);
    ASSERT_NE(analysis.SemanticModel, nullptr);
    EXPECT_EQ(analysis.Routines().size(), 3u);
    ASSERT_EQ(analysis.Diagnostics->size(), 1u);
    // The one diagnostic belongs to the edited file, and its message carries no location prefix.
    EXPECT_EQ(analysis.Diagnostics->front().FileName, shapes);
    EXPECT_EQ(analysis.Diagnostics->front().Message, Q("unknown routine 'Missing'"));
}

TEST(EditorAnalysisFiles, OverridesStandInForFilesOnDisk) {
    const QString main = Fixture("main.zb");
    // The override replaces main.zb's disk text, adding a call to the undeclared Gone.
    const SourceOverrides overrides = {{main, Q("Import \"shapes.zb\"\nSay = Area%(1)\nGone 2\n")}};
    const EditorAnalysis fromOverride =
        EditorAnalysisBuilder::Analyze(ReadFile(Fixture("shapes.zb")), Fixture("shapes.zb"), main, &overrides);
    ASSERT_NE(fromOverride.SemanticModel, nullptr);
    // Only the main file's own document reports its unknown call.
    EXPECT_TRUE(fromOverride.Diagnostics->empty());
    const EditorAnalysis mainDoc = EditorAnalysisBuilder::Analyze(overrides[0].second, main, main, &overrides);
    EXPECT_EQ(Messages(mainDoc), std::vector<std::string>{"unknown routine 'Gone'"});
}

TEST(EditorAnalysisFiles, ErrorInAnImportIsShownOnlyInTheRoot) {
    const QString main = Fixture("main_with_broken_import.zb");
    const EditorAnalysis inShapes =
        EditorAnalysisBuilder::Analyze(ReadFile(Fixture("shapes.zb")), Fixture("shapes.zb"), main, nullptr);
    EXPECT_EQ(inShapes, EditorAnalysis::Empty());

    const EditorAnalysis inMain = EditorAnalysisBuilder::Analyze(ReadFile(main), main, main, nullptr);
    EXPECT_EQ(inMain.SemanticModel, nullptr);
    ASSERT_EQ(inMain.Diagnostics->size(), 1u);
    // The main document reports the error with the path and line of the file that holds it.
    EXPECT_EQ(inMain.Diagnostics->front().FileName, Fixture("broken_import.zb"));
    EXPECT_TRUE(inMain.Diagnostics->front().Message.startsWith(Fixture("broken_import.zb") + Q(":1:")));
}

TEST(EditorAnalysisFiles, DocumentOutsideTheMainProgramIsAnalysedOnItsOwn) {
    // outsider.zb imports shapes.zb from disk; main.zb does not import outsider.zb.
    const QString outsider = Fixture("outsider.zb");
    const EditorAnalysis analysis =
        EditorAnalysisBuilder::Analyze(ReadFile(outsider), outsider, Fixture("main.zb"), nullptr);
    ASSERT_NE(analysis.SemanticModel, nullptr);
    // Area% comes from its own import; Lonely is declared only in a file nobody imports.
    EXPECT_EQ(Messages(analysis), std::vector<std::string>{"unknown routine 'Lonely'"});
    // The span is the length of "Lonely".
    EXPECT_EQ(analysis.Diagnostics->front().Length, 6);
}

TEST(EditorAnalysisFiles, MissingMainFileFallsBackToTheDocumentAlone) {
    // With a main file that cannot be read, the document is analysed alone and its diagnostics
    // name the document's own path.
    const EditorAnalysis analysis =
        EditorAnalysisBuilder::Analyze(Q("Say = 1\nNope\n"), Fixture("shapes.zb"), Fixture("no_such_main.zb"), nullptr);
    ASSERT_NE(analysis.SemanticModel, nullptr);
    EXPECT_EQ(Messages(analysis), std::vector<std::string>{"unknown routine 'Nope'"});
    EXPECT_EQ(analysis.Diagnostics->front().FileName, Fixture("shapes.zb"));
}

TEST(EditorAnalysisFiles, UntitledDocumentIgnoresTheMainFile) {
    // An untitled document cannot belong to a program, so the main file is ignored and "<editor>"
    // is the file name.
    const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(Q("Helper 1\n"), {}, Fixture("main.zb"), nullptr);
    ASSERT_NE(analysis.SemanticModel, nullptr);
    ASSERT_EQ(analysis.Diagnostics->size(), 1u);
    EXPECT_EQ(analysis.Diagnostics->front().FileName, Q("<editor>"));
}

TEST(EditorAnalysisFiles, AnalysesRunTogetherOnWorkerThreads) {
    const QString shapes = Fixture("shapes.zb");
    const QString text = ReadFile(shapes);
    const EditorAnalysis expected = EditorAnalysisBuilder::Analyze(text, shapes, Fixture("main.zb"), nullptr);
    std::vector<EditorAnalysis> results(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and all are joined before the results are read;
    // concurrent analyses must agree with a single run.
    for (auto& result : results) {
        threads.emplace_back(
            [&] { result = EditorAnalysisBuilder::Analyze(text, shapes, Fixture("main.zb"), nullptr); });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) {
        EXPECT_EQ(*result.Diagnostics, *expected.Diagnostics);
        ASSERT_EQ(result.Routines().size(), expected.Routines().size());
        for (std::size_t i = 0; i < result.Routines().size(); ++i) {
            EXPECT_EQ(result.Routines()[i].Name, expected.Routines()[i].Name);
        }
    }
}

TEST(EditorAnalysisRoot, RootFileNameAndOverrides) {
    EXPECT_EQ(GetAnalysisRootFilePath(Q("/p/main.zb"), Q("/p/a.zb")), Q("/p/main.zb"));
    // A blank main path (spaces only) counts as absent, so the document becomes its own root.
    EXPECT_EQ(GetAnalysisRootFilePath(Q("  "), Q("/p/a.zb")), Q("/p/a.zb"));
    EXPECT_EQ(GetAnalysisRootFilePath({}, {}), QString());
    EXPECT_EQ(GetAnalysisFileName({}), Q("<editor>"));
    // File names are cleaned paths, with ".." segments resolved.
    EXPECT_EQ(GetAnalysisFileName(Q("/p/../p/a.zb")), Q("/p/a.zb"));
    const SourceOverrides overrides =
        BuildSourceOverrides({{Q("/p/a.zb"), Q("one")}, {{}, Q("untitled")}, {Q("/p/./a.zb"), Q("two")}});
    EXPECT_EQ(overrides, (SourceOverrides{{Q("/p/a.zb"), Q("two")}}));
}

// ---- The build's own check: the editor underlines what a build would refuse ----

TEST(EditorAnalysisCheck, RefusalsOfTheBuildCheckAreTheDocumentsError) {
    struct Case {
        const char* text;
        bool hasModel;
        std::vector<std::string> messages;  // each a prefix of the diagnostic's message
    } cases[] = {
        {"DebugPrint 5\n", false, {"<editor>:1:12: semantic error: cannot convert Integer to String"}},
        {"x = 99999999999999999999\n", false, {"<editor>:1:5: "}},
        // An unknown routine stays the editor's own diagnostic, with the model.
        {"x = 1\ny = Abs(x)\n", true, {"unknown routine 'Abs'"}},
        {"DebugPrint Str(1)\n", true, {}},
        // A String where a helper wants an Integer is the build's refusal, not the helper check's.
        {"Dim name$\nok = KeyDown(name$)\n", false, {"<editor>:2:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const EditorAnalysis analysis = AnalyzeText(c.text);
        EXPECT_EQ(analysis.SemanticModel != nullptr, c.hasModel);
        const std::vector<std::string> messages = Messages(analysis);
        ASSERT_EQ(messages.size(), c.messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].rfind(c.messages[i], 0), 0u) << messages[i];
    }
}

TEST(EditorAnalysisCheck, RefusalIsShownInTheFileThatHoldsItAndInTheRoot) {
    const QString main = Fixture("main.zb");
    const QString shapes = Fixture("shapes.zb");
    const SourceOverrides refusedInMain = {{main, Q("Import \"shapes.zb\"\nDebugPrint 5\n")}};
    // A refusal in main.zb leaves the imported document empty and appears once in main's own
    // analysis.
    EXPECT_EQ(EditorAnalysisBuilder::Analyze(ReadFile(shapes), shapes, main, &refusedInMain), EditorAnalysis::Empty());
    EXPECT_EQ(EditorAnalysisBuilder::Analyze(refusedInMain[0].second, main, main, &refusedInMain).Diagnostics->size(),
              1u);

    // The appended Sub puts "DebugPrint 5" in shapes.zb, so the refusal lies in the import.
    const QString refusedInShapes = ReadFile(shapes) + Q("\nSub Loud()\n    DebugPrint 5\nEnd Sub\n");
    for (const QString& document : {shapes, main}) {
        const SourceOverrides overrides = {{shapes, refusedInShapes}};
        const QString text = document == shapes ? refusedInShapes : ReadFile(main);
        const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(text, document, main, &overrides);
        ASSERT_EQ(analysis.Diagnostics->size(), 1u) << document.toStdString();
        EXPECT_EQ(analysis.Diagnostics->front().FileName, shapes);
        EXPECT_EQ(analysis.Diagnostics->front().LineNumber, 11);
    }
}
