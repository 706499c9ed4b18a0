/*
 * Checks syntax colouring. CreateLineColorizationState colours one line from its document offset,
 * whether it starts inside a block comment and the analysed names, giving spans and whether the
 * line ends inside a block comment. LineColorizationCache keeps these states line by line from the
 * top, since each line starts where the line above ended, and drops them from an edit down or when
 * the names change. MentionsAnyName finds lines to colour anew after names change.
 */
#include "EditorTestSupport.h"
#include "ide/editor/LineColorizationCache.h"
#include "ide/editor/SyntaxColorization.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZavikBasic::Ide;
using namespace ZavikBasic::Compiler;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

const char* KindName(SyntaxKind kind) {
    static const char* names[] = {"Comment",        "Keyword",         "String",      "Number",       "Boolean",
                                  "SystemFunction", "RuntimeConstant", "UserRoutine", "LocalVariable"};
    // Indexes by the enum's integer value, so the nine names follow SyntaxKind's order.
    return names[int(kind)];
}

// "Kind[text] Kind[text] ..." of the spans of a state over the text it was built from.
std::string Describe(const LineColorizationState& state, const QString& text, std::int32_t offset = 0) {
    std::string out;
    for (const SyntaxSpan& span : state.Spans) {
        if (!out.empty()) out += ' ';
        out += KindName(span.Kind);
        // Spans hold document offsets; subtracting the line's own offset maps them back into its
        // text.
        out += '[' + text.mid(span.StartOffset - offset, span.EndOffset - span.StartOffset).toStdString() + ']';
    }
    return out;
}

// The first symbol list is left empty and the second holds the given names, which colour as locals
// in the tests below.
RoutineSymbol Routine(const char* name, eRoutineKind kind, std::vector<const char*> locals = {}) {
    std::vector<DeclaredSymbol> symbols;
    for (const char* local : locals) symbols.push_back(DeclaredSymbol{Q(local)});
    return RoutineSymbol{Q(name), kind, eSemanticType::Void, std::make_shared<const std::vector<DeclaredSymbol>>(),
                         std::make_shared<const std::vector<DeclaredSymbol>>(symbols)};
}

EditorAnalysisNames SampleNames() {
    // Area is a Function and area a Sub, two routines whose names differ only in case.
    return EditorAnalysisNames::FromRoutines({Routine("Draw", eRoutineKind::Sub, {"speed"}),
                                              Routine("Area", eRoutineKind::Function, {"w"}),
                                              Routine("area", eRoutineKind::Sub)});
}

}  // namespace

TEST(LineColorization, ColoursTokensOfACodeLine) {
    struct Case {
        const char* line;
        const char* spans;
    };
    // Spans come in the state's order, not the text's: a comment span is listed before the code
    // spans of its line.
    const Case cases[] = {
        {"Dim x = 5 ' note", "Comment[' note] Keyword[Dim] Number[5]"},
        {"s$ = \"it's\" ' c", "Comment[' c] String[\"it's\"]"},          // apostrophe inside a string
        {"s$ = \"say \"\"hi\"\"\" + t$", "String[\"say \"\"hi\"\"\"]"},  // doubled quotes keep the string open
        {"s$ = \"open ' not a comment", "String[\"open ' not a comment]"},
        {"x = &HFF + 1.5", "Number[&HFF] Number[1.5]"},
        {"If KeyHit(KEY_ESC) Then End",
         "Keyword[If] SystemFunction[KeyHit] RuntimeConstant[KEY_ESC] Keyword[Then] Keyword[End]"},
        {"x = keydown(key_esc)", "SystemFunction[keydown] RuntimeConstant[key_esc]"},
        {"ok = true And AppDir$() = p$", "Boolean[true] Keyword[And] SystemFunction[AppDir$]"},
        {"If e = null Or nulls = 1 Then", "Keyword[If] Boolean[null] Keyword[Or] Number[1] Keyword[Then]"},
        {"Rem x", "Keyword[Rem]"},     // Rem with text after it opens no block
        {"x = 1 @ Dim", "Number[1]"},  // a refused character ends the line's colouring
        {"Dim a = 1 @ 2", "Keyword[Dim] Number[1]"},
        {"y = 99999999999999999999 + z", ""},  // literal overflow: nothing after it, nothing escapes
    };
    // With no names, no span marks a user routine or local, and plain variables and operators get
    // no span.
    const EditorAnalysisNames none;
    for (const Case& c : cases) {
        const QString text = Q(c.line);
        const auto state = CreateLineColorizationState(text, 0, false, none);
        // After a refused "@" the rest of the line, even the keyword Dim, gets no span, while the
        // spans before it stay.
        EXPECT_EQ(Describe(state, text), c.spans) << c.line;
        // None of these lines, "Rem x" included, leaves the next line inside a block comment.
        EXPECT_FALSE(state.EndsInBlockComment) << c.line;
    }
}

TEST(LineColorization, UserRoutinesAndLocalsComeFromTheAnalysis) {
    struct Case {
        const char* line;
        const char* spans;
    };
    // Names match without case, and a routine span needs a call: a Sub as a statement or a
    // Function before "(", even after a blank; a Sub before "=" and a Function as a statement get
    // none, "Area 2" included although a Sub spelled area is in the names too.
    const Case cases[] = {
        {"Draw 10, y", "UserRoutine[Draw] Number[10]"},  // statement-style Sub call
        {"Draw", "UserRoutine[Draw]"},
        {"Draw = 1", "Number[1]"},  // a Sub name before "=" is no call
        {"x = Area(2)", "UserRoutine[Area] Number[2]"},
        {"x = AREA (2)", "UserRoutine[AREA] Number[2]"},
        {"Area 2", "Number[2]"},  // a Function alone on its line is no call
        {"Function Area(w)", "Keyword[Function] UserRoutine[Area] LocalVariable[w]"},
        {"Sub Draw()", "Keyword[Sub] UserRoutine[Draw]"},
        {"x = Other(1)", "Number[1]"},  // unknown routine
        {"speed = SPEED + 1", "LocalVariable[speed] LocalVariable[SPEED] Number[1]"},
        {"Draw -1", "UserRoutine[Draw] Number[1]"},
        {"Draw .5", "UserRoutine[Draw] Number[.5]"},
    };
    const EditorAnalysisNames names = SampleNames();
    for (const Case& c : cases) {
        const QString text = Q(c.line);
        // A sign before a number stays outside its span, so "Draw -1" marks only the 1; locals
        // colour on a line with no routine around them.
        EXPECT_EQ(Describe(CreateLineColorizationState(text, 0, false, names), text), c.spans) << c.line;
    }
}

TEST(LineColorization, SpansCarryDocumentOffsets) {
    const QString text = Q("  Dim x");
    // Passing {} gives empty names; the keyword's span lands at 100 + 2 to 100 + 5, and x gets
    // none.
    const auto state = CreateLineColorizationState(text, 100, false, {});
    ASSERT_EQ(state.Spans.size(), 1u);
    EXPECT_EQ(state.Spans[0], (SyntaxSpan{102, 105, SyntaxKind::Keyword}));
}

TEST(LineColorization, BlockCommentLinesAreWholeComments) {
    struct Case {
        const char* line;
        bool inside;
        const char* spans;
        bool endsInside;
    };
    // A line that is only Rem, in any case and after blanks, opens a block comment and is wholly a
    // comment itself; inside one every line is a comment, and only a line that is just "end rem"
    // closes it.
    const Case cases[] = {
        {"  rEm", false, "Comment[  rEm]", true},
        {"Rem ", false, "Keyword[Rem]", false},  // a trailing blank opens nothing
        {"Dim x", true, "Comment[Dim x]", true},
        {"", true, "", true},
        {"   end rem", true, "Comment[   end rem]", false},
        {"End Rem x", true, "Comment[End Rem x]", true},
    };
    for (const Case& c : cases) {
        const QString text = Q(c.line);
        const auto state = CreateLineColorizationState(text, 0, c.inside, {});
        EXPECT_EQ(Describe(state, text), c.spans) << c.line;
        EXPECT_EQ(state.EndsInBlockComment, c.endsInside) << c.line;
        // The state alone, for lines coloured later, agrees with the colouring's.
        EXPECT_EQ(LineEndsInBlockComment(text, c.inside), c.endsInside) << c.line;
    }
}

TEST(LineColorizationCache, RecoloursFollowingLinesWhenABlockCommentCloserGoes) {
    QString text = Q("x = 1\nRem\nnote\nEnd Rem\nDim y");
    LineColorizationCache cache;
    EXPECT_EQ(Describe(cache.GetOrBuildLineState(5, ReadLinesOf(text)), text), "Keyword[Dim]");
    EXPECT_EQ(cache.FirstUnbuiltLine(), 6);

    text = Q("x = 1\nRem\nnote\n\nDim y");  // the closer is deleted
    cache.InvalidateForChange(text, 15);
    EXPECT_EQ(cache.FirstUnbuiltLine(), 4);
    const auto state = cache.GetOrBuildLineState(5, ReadLinesOf(text));
    EXPECT_EQ(Describe(state, text), "Comment[Dim y]");
    EXPECT_TRUE(state.EndsInBlockComment);
}

TEST(LineColorizationCache, BuildsLazilyAndKeepsLinesAboveAnEdit) {
    const QString text = Q("a\nb\nc\nd");
    LineColorizationCache cache;
    int reads = 0;
    const auto lines = ReadLinesOf(text);
    const LineColorizationCache::LineReader counting = [&](std::int32_t n) {
        ++reads;
        return lines(n);
    };
    cache.GetOrBuildLineState(2, counting);
    EXPECT_EQ(reads, 2);
    cache.GetOrBuildLineState(1, counting);  // from the cache
    EXPECT_EQ(reads, 2);
    cache.GetOrBuildLineState(4, counting);  // only 3 and 4 are new
    EXPECT_EQ(reads, 4);
    cache.InvalidateFromLine(3);
    cache.GetOrBuildLineState(3, counting);
    EXPECT_EQ(reads, 5);
    cache.InvalidateFromLine(0);  // never below line 1
    EXPECT_EQ(cache.FirstUnbuiltLine(), 1);
}

TEST(LineColorizationCache, OnlyAnAnalysisThatChangesTheNamesClearsIt) {
    const QString text = Q("Draw 1\nspeed = 2");
    LineColorizationCache cache;
    EXPECT_EQ(Describe(cache.GetOrBuildLineState(1, ReadLinesOf(text)), text), "Number[1]");
    EXPECT_TRUE(cache.UpdateAnalysis(SampleNames()));
    EXPECT_EQ(cache.FirstUnbuiltLine(), 1);
    EXPECT_EQ(Describe(cache.GetOrBuildLineState(2, ReadLinesOf(text)), text), "LocalVariable[speed] Number[2]");

    // Same names in another case and order: the cache stays.
    const auto same = EditorAnalysisNames::FromRoutines(
        {Routine("AREA", eRoutineKind::Function, {"W"}), Routine("draw", eRoutineKind::Sub, {"Speed"})});
    EXPECT_FALSE(cache.UpdateAnalysis(same));
    EXPECT_EQ(cache.FirstUnbuiltLine(), 3);

    // A routine that changes kind is a change.
    const auto changed = EditorAnalysisNames::FromRoutines(
        {Routine("Area", eRoutineKind::Sub, {"w"}), Routine("Draw", eRoutineKind::Sub, {"speed"})});
    // Area turning from a Function into a Sub counts as a change with the same names.
    EXPECT_TRUE(cache.UpdateAnalysis(changed));
}

namespace {

// Each line against the names: whether MentionsAnyName finds one in it.
void ExpectMentions(const EditorNameSet& names, std::initializer_list<std::pair<const char*, bool>> lines) {
    for (const auto& [line, mentions] : lines)
        EXPECT_EQ(MentionsAnyName(QString::fromUtf8(line), names), mentions) << line;
}

}  // namespace

TEST(LineColorization, ALineMentionsANameAsAWholeWordWithoutSuffixOrCase) {
    // Words match whole and without case; a type suffix such as % or # and a "." before the name
    // still count, as do words in strings and comments; a digit before the name, as in 1Step5,
    // does not join it into a longer word, while letters do.
    ExpectMentions({Q("Step5"), Q("count")}, {
                                                 {"x = Step5(1)", true},
                                                 {"x = STEP5 (1)", true},
                                                 {"total = count% + 1", true},
                                                 {"Print \"count\"", true},
                                                 {"' calls step5", true},
                                                 {"x = Step50(1)", false},
                                                 {"x = MyStep5(1)", false},
                                                 {"x = 1Step5", true},
                                                 {"counter = 1", false},
                                                 {"obj.count# = 2", true},
                                                 {"", false},
                                                 {"Step", false},
                                             });
    EXPECT_FALSE(MentionsAnyName(Q("Step5 count"), EditorNameSet{}));
}

// Lines to colour anew after an analysis: a whole word names a changed name, in any case and
// next to any punctuation or type suffix; a name inside a longer word does not count.
TEST(ChangedNameMentions, AWholeWordOfTheLineIsOneOfTheNames) {
    // An underscore joins words, so my_speed does not mention speed.
    ExpectMentions({Q("Update0"), Q("speed")}, {
                                                   {"Update0(e, dt#)", true},
                                                   {"    x = UPDATE0", true},
                                                   {"r# = Speed# * 2", true},
                                                   {"e.speed = 1", true},
                                                   {"Update01 e", false},
                                                   {"speedy = my_speed", false},
                                                   {"", false},
                                               });
    EXPECT_FALSE(MentionsAnyName(Q("speed"), {}));
}
