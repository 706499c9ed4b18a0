/*
 * Checks how the word under a 1-based column resolves either to a help topic, for system functions
 * and runtime constants, or to the declaration of a variable, field, parameter or routine in the
 * latest semantic model. Analyse builds that model from one source text and keeps the text's
 * lines, and Resolved::At resolves the nth occurrence of a word on a numbered line. Help needs no
 * model, while declarations need one and carry the file name "<editor>" for analysed text. The
 * last test checks where blocks end and which routine encloses a line.
 */
#include "EditorTestSupport.h"
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/editor/EditorNavigationResolver.h"
#include "ide/editor/EditorSourceScopes.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Compiler;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

namespace ZavikBasic::Ide {
// Lets googletest print a target readably in failure messages; it sits in the target's namespace
// so argument-dependent lookup finds it.
void PrintTo(const EditorNavigationTarget& t, std::ostream* os) {
    *os << (t.Kind == EditorNavigationTargetKind::Help ? "Help " : "Declaration ") << t.SourceColumnNumber << '+'
        << t.SourceLength << ' ' << t.HelpSlug.toStdString() << t.FileName.toStdString() << ':' << t.LineNumber << ':'
        << t.ColumnNumber;
}
}  // namespace ZavikBasic::Ide

namespace {

// Lines are numbered from 1 in comments.
const char* const Program =
    "Type Vec\n"                       // 1
    "    Field x#, y#\n"               // 2
    "End Type\n"                       // 3
    "Type Body\n"                      // 4
    "    Field pos As Vec\n"           // 5
    "    Field mass#\n"                // 6
    "End Type\n"                       // 7
    "Dim p As Body\n"                  // 8
    "Dim count%\n"                     // 9
    "Dim n%\n"                         // 10
    "Function Grow%(amount%)\n"        // 11
    "    Dim m%\n"                     // 12
    "    Return m% + amount%\n"        // 13
    "End Function\n"                   // 14
    "Say = p . pos . x# + n%\n"        // 15
    "Say = p.mass# + Grow%(count%)\n"  // 16
    ;

struct Resolved {
    EditorAnalysis analysis;
    QStringList lines;
    // Each pass searches from one past the previous hit, so nth picks the nth occurrence, and the
    // 0-based index plus 1 is the column. A missing word records a failure and still resolves at
    // column 0.
    std::optional<EditorNavigationTarget> At(int line, const char* word, int nth = 1) const {
        const QString& text = lines[line - 1];
        qsizetype index = -1;
        for (int i = 0; i < nth; ++i) index = text.indexOf(Q(word), index + 1);
        EXPECT_GE(index, 0) << word;
        return EditorNavigationResolver::TryResolve(analysis, QString(), line, std::int32_t(index) + 1, text);
    }
};

// When no model was built, the failure message shows the first diagnostic to explain why.
Resolved Analyse(const char* program) {
    Resolved r{EditorAnalysisBuilder::Analyze(Q(program), {}, {}, nullptr), Q(program).split(u'\n')};
    EXPECT_NE(r.analysis.SemanticModel, nullptr)
        << (r.analysis.Diagnostics->empty() ? "" : r.analysis.Diagnostics->front().Message.toStdString());
    return r;
}

// The first two numbers are the hovered word's column and length, and the last two the
// declaration's line and column; the help slug stays empty.
EditorNavigationTarget Declaration(int column, int length, int line, int declColumn) {
    return {EditorNavigationTargetKind::Declaration, column, length, QString(), Q("<editor>"), line, declColumn};
}

}  // namespace

TEST(EditorNavigation, HelpTargetsOfSystemFunctionsAndRuntimeConstants) {
    const EditorAnalysis none;  // help needs no analysis
    struct Case {
        const char* line;
        int column;
        const char* slug;  // null: nothing resolves
    } cases[] = {
        {"m = LoadTiledMap(\"a\")", 6, "load-tiled-map"},
        {"If KeyHit(key_esc) Then End", 14, "keyboard-constants"},
        {"x = joy_button_a", 7, "controller-constants"},
        {"Say = \"LoadTiledMap\"", 10, nullptr},  // inside a string
        {"If x Then y = 1", 2, nullptr},          // keyword
        {"x = 12345", 7, nullptr},
        {"x = 1 ' LoadTiledMap", 12, nullptr},  // comment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto target = EditorNavigationResolver::TryResolve(none, QString(), 1, c.column, Q(c.line));
        if (!c.slug) {
            EXPECT_FALSE(target.has_value());
            continue;
        }
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->Kind, EditorNavigationTargetKind::Help);
        EXPECT_EQ(target->HelpSlug, Q(c.slug));
        EXPECT_EQ(target->LineNumber, 0);
    }
}

// Constants are matched to a help page by their prefix; the MOUSE_ prefix has none.
TEST(EditorNavigation, RuntimeConstantSlugsByPrefix) {
    EXPECT_EQ(EditorNavigationResolver::TryGetRuntimeConstantHelpSlug(u"Blend_Add"), Q("blend-mode-constants"));
    EXPECT_EQ(EditorNavigationResolver::TryGetRuntimeConstantHelpSlug(u"SCALE_NEAREST"), Q("scale-mode-constants"));
    EXPECT_EQ(EditorNavigationResolver::TryGetRuntimeConstantHelpSlug(u"MOUSE_LEFT"), std::nullopt);
}

TEST(EditorNavigation, DeclarationsOfVariablesFieldsAndRoutines) {
    const Resolved r = Analyse(Program);
    EXPECT_EQ(r.At(15, "x#"), Declaration(17, 2, 2, 11));  // field through p . pos
    EXPECT_EQ(r.At(16, "mass#"), Declaration(9, 5, 6, 11));
    EXPECT_EQ(r.At(15, "p"), Declaration(7, 1, 8, 5));
    EXPECT_EQ(r.At(16, "Grow%"), Declaration(17, 5, 11, 1));     // routine
    EXPECT_EQ(r.At(16, "count%"), Declaration(23, 6, 9, 5));     // global outside the routine
    EXPECT_EQ(r.At(13, "amount%"), Declaration(17, 7, 11, 16));  // parameter
    EXPECT_EQ(r.At(13, "m%"), Declaration(12, 2, 12, 9));        // local
    EXPECT_EQ(r.At(15, "n%"), Declaration(22, 2, 10, 5));
    EXPECT_FALSE(r.At(13, "Return").has_value());
}

TEST(EditorNavigation, FieldChainThroughANonRecordFallsBackToVariablesAndRoutines) {
    // The hovered line need not have been analysed: it is resolved against the latest model.
    const Resolved r = Analyse("Type Vec\n Field n%\nEnd Type\nDim v As Vec\nDim n%\nDim q%\n");
    const QString line = Q("Say = q%.n% + v.n%");
    EXPECT_EQ(EditorNavigationResolver::TryResolve(r.analysis, QString(), 7, 10, line), Declaration(10, 2, 5, 5));
    EXPECT_EQ(EditorNavigationResolver::TryResolve(r.analysis, QString(), 7, 17, line), Declaration(17, 2, 2, 8));
}

TEST(EditorNavigation, LocalShadowsAGlobalOnlyInsideTheRoutinesLines) {
    // The analyzer refuses such a program, but a model may still hold both (a global added
    // by the program's other files, for example); the resolver must prefer the local inside.
    Resolved r = Analyse(Program);
    SemanticModel model = *r.analysis.SemanticModel;
    auto globals = *model.GlobalSymbols;
    globals.push_back(
        DeclaredSymbol{Q("m%"), eDeclaredSymbolKind::Variable, eSemanticType::Integer, Q("<editor>"), 10, 5});
    model.GlobalSymbols = std::make_shared<const std::vector<DeclaredSymbol>>(globals);
    r.analysis.SemanticModel = std::make_shared<const SemanticModel>(model);
    EXPECT_EQ(r.At(13, "m%"), Declaration(12, 2, 12, 9));
    EXPECT_EQ(EditorNavigationResolver::TryResolve(r.analysis, QString(), 14, 1, Q("m% = 1")),
              Declaration(1, 2, 10, 5));
}

TEST(EditorNavigation, NothingButHelpWithoutAModel) {
    // The unclosed parenthesis leaves no model, so declarations resolve to nothing while help
    // still works.
    const EditorAnalysis failed = EditorAnalysisBuilder::Analyze(Q("Dim a%\nb% = (\n"), {}, {}, nullptr);
    EXPECT_FALSE(EditorNavigationResolver::TryResolve(failed, QString(), 1, 5, Q("Dim a%")).has_value());
    EXPECT_TRUE(EditorNavigationResolver::TryResolve(failed, QString(), 1, 6, Q("m = LoadTiledMap(1)")).has_value());
    // Bad input lines never throw.
    EXPECT_FALSE(EditorNavigationResolver::TryResolve(failed, QString(), 1, 3, Q("a \"open")).has_value());
    EXPECT_FALSE(
        EditorNavigationResolver::TryResolve(failed, QString(), 1, 1, Q("x = 99999999999999999999999")).has_value());
    EXPECT_FALSE(EditorNavigationResolver::TryResolve(failed, QString(), 0, 1, Q("x")).has_value());
}

// The ranking prefers a declaration in the hovered file on the hovered line, then the nearest one
// above it in that file, then the highest line above it in another file. When every candidate lies
// below, the first in the list wins. Column 7 of "Say = v" is the v.
TEST(EditorNavigation, BestSymbolRanking) {
    // The analyzer refuses duplicate declarations, so the ranking is shown on a hand-made model.
    auto symbol = [](const char* file, int line) {
        return DeclaredSymbol{Q("v"), eDeclaredSymbolKind::Variable, eSemanticType::Integer, Q(file), line, 1};
    };
    const EditorAnalysis parsed = EditorAnalysisBuilder::Analyze(Q("v = 1\n"), {}, {}, nullptr);
    ASSERT_NE(parsed.SemanticModel, nullptr) << parsed.Diagnostics->front().Message.toStdString();
    struct Case {
        std::vector<DeclaredSymbol> globals;
        int hoveredLine;
        int expectedIndex;
    } cases[] = {
        {{symbol("/o.zb", 5), symbol("<editor>", 2), symbol("<editor>", 5)}, 5, 2},     // this file, this line
        {{symbol("<editor>", 1), symbol("<editor>", 4), symbol("<editor>", 9)}, 5, 1},  // nearest above
        {{symbol("/o.zb", 3), symbol("/o.zb", 4), symbol("<editor>", 9)}, 5, 1},        // other files: largest above
        {{symbol("/o.zb", 8), symbol("/o.zb", 9)}, 5, 0},                               // all below: list order
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the parsed model that holds only its own globals.
        SemanticModel model = *parsed.SemanticModel;
        model.GlobalSymbols = std::make_shared<const std::vector<DeclaredSymbol>>(c.globals);
        EditorAnalysis analysis;
        analysis.SemanticModel = std::make_shared<const SemanticModel>(model);
        const auto target = EditorNavigationResolver::TryResolve(analysis, QString(), c.hoveredLine, 7, Q("Say = v"));
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->FileName, c.globals[c.expectedIndex].FileName);
        EXPECT_EQ(target->LineNumber, c.globals[c.expectedIndex].LineNumber);
    }
}

TEST(EditorSourceScopes, LastLinesOfBlocks) {
    const Resolved r = Analyse(
        "Sub S(a%)\n"             // 1
        "  If a% Then\n"          // 2
        "    Say = 1\n"           // 3
        "  ElseIf a% > 2 Then\n"  // 4
        "  Else\n"                // 5
        "    Select a%\n"         // 6
        "    Case 1\n"            // 7
        "      Say = 2\n"         // 8
        "    Case Else\n"         // 9
        "      Say = 3\n"         // 10
        "    End Select\n"        // 11
        "  End If\n"              // 12
        "\n"                      // 13
        "End Sub\n");             // 14
    const SemanticModel& model = *r.analysis.SemanticModel;
    const StatementSyntax& sub = *model.Program->Statements()->front();
    EXPECT_EQ(GetStatementLastLine(sub), 10);
    for (int line : {1, 5, 10}) EXPECT_NE(FindEnclosingRoutine(model, Q("<editor>"), line), nullptr) << line;
    for (int line : {11, 13, 14}) EXPECT_EQ(FindEnclosingRoutine(model, Q("<editor>"), line), nullptr) << line;
    EXPECT_EQ(FindEnclosingRoutine(model, Q("/other.zb"), 3), nullptr);
}
