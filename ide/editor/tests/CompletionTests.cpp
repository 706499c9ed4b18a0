/*
 * Tests editor completion: the general list built from an analysis of a fixed program, prefix
 * filtering and ordering at a caret, routine locals limited to their routine's lines, the fallback
 * when analysis fails, member completion on record fields, and the text helpers that find
 * identifiers and member paths. Most tests share one cached analysis of Program. ListAt turns a
 * "|" marker into a caret offset and builds the list over the remaining text, so a test can append
 * a line after the program and complete there, outside Total#.
 */
#include "EditorTestSupport.h"
#include "ide/editor/CompletionItems.h"
#include "ide/editor/EditorAnalysisBuilder.h"
#include "ide/editor/MemberExpressionText.h"
#include "compiler/semantic/RuntimeConstants.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Compiler;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

const char* const Program =
    "Type Vec\n"                 // 1
    "    Field y#, x#\n"         // 2
    "End Type\n"                 // 3
    "Type Body\n"                // 4
    "    Field pos As Vec\n"     // 5
    "End Type\n"                 // 6
    "Dim p As Body\n"            // 7
    "Dim q%\n"                   // 8
    "Dim lever$\n"               // 9
    "Function Total#(price#)\n"  // 10
    "    Dim lex%\n"             // 11
    "    Return price# * 2\n"    // 12
    "\n"                         // 13
    "End Function\n";            // 14

EditorAnalysis Analysis() {
    // A function-local static, so the program is analysed once and every caller gets a copy of the
    // same result; tests that need another program call Analyze themselves.
    static const EditorAnalysis analysis = EditorAnalysisBuilder::Analyze(Q(Program), {}, {}, nullptr);
    return analysis;
}

// The list at a caret written as "|" inside text placed after the program.
CompletionList ListAt(const char* textWithCaret, const EditorAnalysis& analysis = Analysis()) {
    QString text = Q(textWithCaret);
    // Removing the marker makes caret the offset of the character that followed it, e.g. "x = LE|"
    // becomes "x = LE" with caret 6.
    const qsizetype caret = text.indexOf(u'|');
    text.remove(caret, 1);
    return BuildCompletionList(analysis, Q("<editor>"), text, caret);
}

std::vector<std::string> Texts(const CompletionList& list) {
    std::vector<std::string> out;
    for (const CompletionItem& item : list.Items) out.push_back(item.Text.toStdString());
    return out;
}

// Compares texts case-sensitively and returns a pointer into items, which is valid only while that
// vector lives; nullptr when no item matches.
const CompletionItem* Find(const std::vector<CompletionItem>& items, const char* text) {
    for (const CompletionItem& item : items) {
        if (item.Text == Q(text)) return &item;
    }
    return nullptr;
}

}  // namespace

TEST(Completion, GeneralSourcesWithDescriptionsAndPriorities) {
    ASSERT_NE(Analysis().SemanticModel, nullptr);
    const std::vector<CompletionItem> items = GetCompletionItems(Analysis(), Q("<editor>"), 12);
    struct Case {
        const char* text;
        const char* description;
        double priority;
    } cases[] = {
        {"ElseIf", "Keyword", 0},
        {"True", "Boolean", 1.0},
        {"Left$", "System function", 2.0},
        {"KEY_ESC", "Runtime constant", 2.5},
        {"q%", "Variable Integer", 2.75},
        {"p", "Variable Body", 2.75},
        {"price#", "Parameter Double", 2.75},
        {"lex%", "Variable Integer", 2.75},
        {"Total#", "User routine", 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CompletionItem* item = Find(items, c.text);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Description, Q(c.description));
        EXPECT_EQ(item->Priority, c.priority);
    }
    // Only keywords have priority 0, and there are 34 of them; the same count appears in the
    // fallback total below.
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.Priority == 0; }), 34);
}

TEST(Completion, LaterSourceWinsASharedText) {
    // A user routine named like a system function (ignoring case) replaces its entry.
    const EditorAnalysis analysis =
        EditorAnalysisBuilder::Analyze(Q("Sub true_()\nEnd Sub\nDim Then_%\n"), {}, {}, nullptr);
    // The model is copied and its routine vector replaced as a whole, because both are held
    // through pointers to const.
    SemanticModel model = *analysis.SemanticModel;
    auto routines = *model.Routines;
    // Renaming the routine to "TRUE" makes it collide, ignoring case, with the boolean True, so
    // only one of the two entries may survive.
    routines[0].Name = Q("TRUE");
    model.Routines = std::make_shared<const std::vector<RoutineSymbol>>(routines);
    // Only SemanticModel is set; the completion list needs nothing else from the analysis.
    EditorAnalysis renamed;
    renamed.SemanticModel = std::make_shared<const SemanticModel>(model);
    const std::vector<CompletionItem> items = GetCompletionItems(renamed, Q("<editor>"), 1);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.Text.toLower() == Q("true"); }),
              1);
    EXPECT_EQ(Find(items, "TRUE")->Description, Q("User routine"));
}

TEST(Completion, PrefixFilterAndOrder) {
    const std::string program = Program;
    // After "le" on a top-level line: system functions first, then variables; no locals of Total#.
    const CompletionList list = ListAt((program + "x = LE|").c_str());
    ASSERT_FALSE(list.Items.empty());
    for (const CompletionItem& item : list.Items) EXPECT_TRUE(item.Text.startsWith(Q("le"), Qt::CaseInsensitive));
    // lever$ comes last because variables (2.75) sort after system functions (2.0).
    EXPECT_EQ(list.Items.back().Text, Q("lever$"));
    EXPECT_EQ(list.Items.front().Priority, 2.0);
    EXPECT_EQ(Find(list.Items, "lex%"), nullptr);
    // The start offset is where the word being replaced begins: the program's length plus the 4
    // characters of "x = ".
    EXPECT_EQ(list.StartOffset, qsizetype(program.size() + 4));

    const CompletionList all = ListAt((program + "x = |").c_str());
    // With an empty prefix nothing is filtered, so the list runs from a keyword at priority 0 to
    // the user routine at 3.0.
    EXPECT_EQ(all.Items.front().Text, Q("And"));
    EXPECT_EQ(all.Items.back().Text, Q("Total#"));

    EXPECT_EQ(Texts(ListAt((program + "x = Left$|").c_str())), std::vector<std::string>{"Left$"});
    // A prefix that matches nothing gives an empty list, not the unfiltered one.
    EXPECT_TRUE(ListAt((program + "x = zzz|").c_str()).Items.empty());
}

TEST(Completion, LocalsOnlyInsideTheRoutinesLines) {
    const QString text = Q(Program);
    const qsizetype inBody = text.indexOf(Q("Return"));
    const qsizetype blankBeforeEnd = text.indexOf(Q("\n\nEnd Function")) + 1;
    EXPECT_NE(Find(BuildCompletionList(Analysis(), Q("<editor>"), text, inBody).Items, "lex%"), nullptr);
    EXPECT_EQ(Find(BuildCompletionList(Analysis(), Q("<editor>"), text, blankBeforeEnd).Items, "lex%"), nullptr);
    // Another file's lines are never inside this document's routine.
    EXPECT_EQ(Find(GetCompletionItems(Analysis(), Q("/other.zb"), 12), "lex%"), nullptr);
}

TEST(Completion, WithoutAModelOnlyTheLanguagesOwnWords) {
    // The unclosed "(" makes the analysis fail, so there is no semantic model.
    const EditorAnalysis failed = EditorAnalysisBuilder::Analyze(Q("Dim a%\nb% = (\n"), {}, {}, nullptr);
    const std::vector<CompletionItem> items = GetCompletionItems(failed, Q("<editor>"), 1);
    // 34 keywords, 2 booleans, every system function and every runtime constant; nothing from the
    // document itself, not even a%.
    EXPECT_EQ(items.size(), std::size_t(34 + 2 + SystemFunctionCount) + RuntimeConstants::Names().size());
}

TEST(Completion, MemberCompletionOffersTheRecordsFields) {
    const std::string program = Program;
    // p.pos has type Vec; its fields come as x# then y#, not in declaration order.
    EXPECT_EQ(Texts(ListAt((program + "a = p.pos.|").c_str())), (std::vector<std::string>{"x#", "y#"}));
    // Spaces around the dots are allowed, and the "X" after the last dot filters the fields
    // case-insensitively.
    EXPECT_EQ(Texts(ListAt((program + "a = p . pos . X|").c_str())), std::vector<std::string>{"x#"});
    const CompletionList fields = ListAt((program + "a = p.|").c_str());
    ASSERT_EQ(fields.Items.size(), 1u);
    EXPECT_EQ(fields.Items[0].Description, Q("Field Vec"));
    EXPECT_EQ(fields.Items[0].Priority, 3.25);
    // Not a record: the general list, unfiltered.
    EXPECT_GT(ListAt((program + "a = q%.|").c_str()).Items.size(), 300u);
    EXPECT_GT(ListAt((program + "a = nothing.|").c_str()).Items.size(), 300u);
}

TEST(Completion, FormatSemanticType) {
    EXPECT_EQ(FormatSemanticType(eSemanticType::UserDefined, Q("Vec")), Q("Vec"));
    // A user-defined type without a name shows as "Object"; for built-in types the name argument
    // is ignored.
    EXPECT_EQ(FormatSemanticType(eSemanticType::UserDefined, std::nullopt), Q("Object"));
    EXPECT_EQ(FormatSemanticType(eSemanticType::Float, Q("Vec")), Q("Float"));
}

TEST(MemberExpressionText, Helpers) {
    // The start walks back over identifier characters including "$": in "x = Left$" at 9 it stops
    // at 4; after a space it stays at the caret, and an index past the end gives the start of
    // "ab".
    EXPECT_EQ(GetCompletionStartOffset(u"x = Left$", 9), 4);
    EXPECT_EQ(GetCompletionStartOffset(u"x = ", 4), 4);
    EXPECT_EQ(GetCompletionStartOffset(u"ab", 99), 0);

    struct BoundsCase {
        const char16_t* text;
        qsizetype index;
        std::optional<TextBounds> bounds;
    } bounds[] = {
        {u"a.bcd + 1", 3, TextBounds{2, 5}}, {u"a.bcd + 1", 6, TextBounds{2, 5}},  // nearest identifier before
        {u"abc", 3, TextBounds{0, 3}},                                             // the end steps back one
        {u"  + ", 3, std::nullopt},          {u"", 0, std::nullopt},
    };
    // The bounds are half-open [start, end); a caret on the space after "bcd" still finds it, and
    // std::optional equality also checks that both are empty.
    for (const BoundsCase& c : bounds) EXPECT_EQ(TryGetIdentifierBoundsAtOrBefore(c.text, c.index), c.bounds);

    // Expanding left from "pos" at 4 crosses " . " to reach p at 0; it needs an identifier before
    // the dot, and at index 0 there is no dot.
    EXPECT_EQ(TryExpandMemberExpressionLeft(u"p . pos", 4), 0);
    EXPECT_EQ(TryExpandMemberExpressionLeft(u"+ . pos", 4), std::nullopt);
    EXPECT_EQ(TryExpandMemberExpressionLeft(u"pos", 0), std::nullopt);
    // Expanding right from the end of p crosses " . pos" and stops at 7, before " + 1"; a dot not
    // followed by a name gives nullopt.
    EXPECT_EQ(TryExpandMemberExpressionRight(u"p . pos + 1", 1), 7);
    EXPECT_EQ(TryExpandMemberExpressionRight(u"p . +", 1), std::nullopt);
    EXPECT_EQ(NormalizeMemberExpressionPath(u" player . pos .. x "), Q("player.pos.x"));

    // The path before the caret's trailing dot is joined without spaces; a dot on an earlier line,
    // or one with no name before it on its line, gives no path.
    EXPECT_EQ(TryGetMemberCompletionTargetPath(u"x = a.b . c .  ", 15), Q("a.b.c"));
    EXPECT_EQ(TryGetMemberCompletionTargetPath(u"a.\nx = ", 6), std::nullopt);  // only the caret's line
    EXPECT_EQ(TryGetMemberCompletionTargetPath(u"x = .", 5), Q("x"));           // the nearest name before the dot
    EXPECT_EQ(TryGetMemberCompletionTargetPath(u" .", 2), std::nullopt);
    EXPECT_EQ(TryGetMemberCompletionTargetPath(u"", 0), std::nullopt);
}
