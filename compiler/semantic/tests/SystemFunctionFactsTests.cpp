/*
 * Exercises the system function catalogue that SystemFunctionFacts serves, from its overall
 * signature counts down to individual rows, names, help slugs and name lookup. Most tests walk
 * every value from 0 to SystemFunctionCount - 1 and check one rule across all of them; the others
 * pin exact results for chosen functions. Render and RenderAll turn a function's overloads back
 * into the table's own text, so whole rows can be compared as single strings. A value with no
 * entry is checked last: lookups throw, while the display name and help slug fall back to the
 * number.
 */
#include "compiler/semantic/SystemFunctionFacts.h"
#include "common/Errors.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace ZavikBasic;
using namespace ZavikBasic::Compiler;

namespace {

using F = eSystemFunction;
using T = eSemanticType;

// "(name Type, name Type)" with " (array of rank N)" after an array parameter's type.
QString Render(const SystemFunctionSignature& s) {
    // Each parameter becomes "name Type", so ArrayLen's longer overload renders as
    // "(arrayReference Unknown, dimension Integer)" and an empty list as "()".
    QStringList parts;
    for (const auto& p : *s.Parameters) {
        QString text = p.Name + QLatin1Char(' ') + SemanticTypeName(p.Type);
        // Only array parameters get the suffix; LoadImagePixels' pixels renders as "pixels Integer
        // (array of rank 1)".
        if (p.ArrayRank > 0) text += QStringLiteral(" (array of rank %1)").arg(p.ArrayRank);
        parts.push_back(text);
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Overloads are joined in catalogue order, which the ascending-count test below fixes as shortest
// first, so Rnd gives "() or (maxValue Double) or (minValue Double, maxValue Double)".
QString RenderAll(F f) {
    QStringList overloads;
    for (const auto& s : *SystemFunctionFacts::GetSignatures(f)) overloads.push_back(Render(s));
    return overloads.join(QStringLiteral(" or "));
}

// The expected counts agree with each other: 197 + 13 + 1 = 211 functions, and 197·1 + 13·2 + 1·3
// = 226 signatures; Rnd is the single function with three overloads.
TEST(SystemFunctionFactsTest, CatalogueHas226SignaturesSplit197_13_1) {
    int total = 0;
    std::map<std::size_t, int> membersByOverloadCount;
    for (int i = 0; i < SystemFunctionCount; ++i) {
        const auto& list = SystemFunctionFacts::GetSignatures(F(i));
        // list is a shared pointer to the function's overload vector, hence the arrow when reading
        // its size.
        total += int(list->size());
        ++membersByOverloadCount[list->size()];
    }
    EXPECT_EQ(total, 226);
    EXPECT_EQ(membersByOverloadCount[1], 197);
    EXPECT_EQ(membersByOverloadCount[2], 13);
    EXPECT_EQ(membersByOverloadCount[3], 1);
    EXPECT_EQ(SystemFunctionFacts::GetSignatures(F::Rnd)->size(), 3u);
}

// Within each function, every overload names that function, all overloads share the first one's
// result type and record name, and parameter counts rise from one overload to the next.
TEST(SystemFunctionFactsTest, OverloadsAscendDistinctAndShareTheirResult) {
    for (int i = 0; i < SystemFunctionCount; ++i) {
        const auto& list = *SystemFunctionFacts::GetSignatures(F(i));
        for (std::size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(list[k].Function, F(i));
            EXPECT_EQ(list[k].ResultType, list[0].ResultType);
            EXPECT_EQ(list[k].ResultUserDefinedTypeName, list[0].ResultUserDefinedTypeName);
            if (k > 0) {
                // The strict less-than rules out two overloads of the same length; streaming i
                // names the failing function by its number.
                EXPECT_LT(list[k - 1].Parameters->size(), list[k].Parameters->size()) << i;
            }
        }
    }
}

// Collects every parameter of every overload as "Function.parameter" and checks that Unknown-typed
// and array-typed parameters occur in just the listed places; the set folds the repeat that
// ArrayLen's two overloads give for arrayReference.
TEST(SystemFunctionFactsTest, SpecialParameterKindsOccurOnlyWhereExpected) {
    std::set<QString> unknownParameters, arrayParameters;
    for (int i = 0; i < SystemFunctionCount; ++i)
        for (const auto& s : *SystemFunctionFacts::GetSignatures(F(i)))
            for (const auto& p : *s.Parameters) {
                const QString where = SystemFunctionName(F(i)) + QLatin1Char('.') + p.Name;
                if (p.Type == T::Unknown) {
                    // An Unknown parameter must not also carry an array rank.
                    EXPECT_EQ(p.ArrayRank, 0);
                    unknownParameters.insert(where);
                }
                // Array entries also record element type and rank, so
                // "LoadImagePixels.pixels:Integer1" means an Integer array of rank 1.
                if (p.ArrayRank > 0)
                    arrayParameters.insert(where + QStringLiteral(":") + SemanticTypeName(p.Type) +
                                           QString::number(p.ArrayRank));
            }
    EXPECT_EQ(unknownParameters,
              (std::set<QString>{QStringLiteral("ArrayLen.arrayReference"), QStringLiteral("Resize.arrayReference")}));
    EXPECT_EQ(arrayParameters, (std::set<QString>{QStringLiteral("LoadImagePixels.pixels:Integer1"),
                                                  QStringLiteral("UpdateImagePixels.pixels:Integer1")}));
}

// The record result is confirmed both ways: no other function has a UserDefined result or a record
// name, and LoadTiledMap has both, naming TiledMap.
TEST(SystemFunctionFactsTest, OnlyLoadTiledMapReturnsARecord) {
    for (int i = 0; i < SystemFunctionCount; ++i) {
        if (F(i) == F::LoadTiledMap) continue;
        EXPECT_FALSE(SystemFunctionFacts::GetResultUserDefinedTypeName(F(i)).has_value()) << i;
        EXPECT_NE(SystemFunctionFacts::GetResultType(F(i)), T::UserDefined) << i;
    }
    EXPECT_EQ(SystemFunctionFacts::GetResultType(F::LoadTiledMap), T::UserDefined);
    EXPECT_EQ(SystemFunctionFacts::GetResultUserDefinedTypeName(F::LoadTiledMap), QStringLiteral("TiledMap"));
}

// One table row: the function, its expected result type and the exact text RenderAll must give for
// all of its overloads.
struct RowCase {
    F function;
    T result;
    const char* parameters;
};

// Spot checks across the catalogue, covering both Unknown-parameter functions, both
// array-parameter functions, the record-returning function and several overloaded ones.
TEST(SystemFunctionFactsTest, SampleRowsMatchTheTable) {
    const RowCase rows[] = {
        {F::Cls, T::Void, "()"},
        {F::ArrayLen, T::Integer, "(arrayReference Unknown) or (arrayReference Unknown, dimension Integer)"},
        {F::Resize, T::Void, "(arrayReference Unknown, size Integer)"},
        {F::Terminate, T::Void, "() or (exitCode Integer)"},
        {F::Free, T::Void, "(objectValue UserDefined)"},
        {F::OpenFile, T::Integer, "(fileName String) or (fileName String, writeable Boolean)"},
        {F::AppDir, T::String, "()"},
        {F::PathCombine, T::String, "(basePath String, part String)"},
        {F::WriteFloat, T::Void, "(fileHandle Integer, value Float)"},
        {F::ReadDouble, T::Double, "(fileHandle Integer)"},
        {F::LoadTiledMap, T::UserDefined, "(fileName String)"},
        {F::Floor, T::Integer, "(value Double)"},
        {F::RndFloat, T::Float, "()"},
        {F::Rnd, T::Double, "() or (maxValue Double) or (minValue Double, maxValue Double)"},
        {F::Rand, T::Integer, "(maxValue Integer) or (minValue Integer, maxValue Integer)"},
        {F::SetDrawColor, T::Void,
         "(red Double, green Double, blue Double) or (red Double, green Double, blue Double, alpha Double)"},
        {F::JoyAxis, T::Double, "(joy Integer, axis Integer)"},
        {F::DrawText, T::Void, "(fontReference Integer, x Integer, y Integer, text String)"},
        {F::SetBgmVolume, T::Void, "(volume Float)"},
        {F::LoadImagePixels, T::Void, "(imageReference Integer, pixels Integer (array of rank 1))"},
        {F::UpdateImagePixels, T::Void, "(imageReference Integer, pixels Integer (array of rank 1))"},
        {F::DrawNineSlice, T::Void,
         "(imageReference Integer, x Integer, y Integer, width Integer, height Integer, marginRight Integer, "
         "marginBottom Integer, marginLeft Integer, marginTop Integer) or (imageReference Integer, x Integer, "
         "y Integer, width Integer, height Integer, marginRight Integer, marginBottom Integer, marginLeft Integer, "
         "marginTop Integer, repeat Boolean)"},
        {F::SetParticleBounds, T::Void,
         "(system Integer, x Integer, y Integer, width Integer, height Integer, bounce Double)"},
        {F::CreatePhysicsCircle, T::Integer, "(world Integer, x Integer, y Integer, radius Integer, isStatic Boolean)"},
        {F::SetSfxPan, T::Void, "(sfxReference Integer, pan Float)"},
        {F::PhysicsCollisionBodyB, T::Integer, "(world Integer, index Integer)"},
        {F::Str, T::String, "(value Double)"},
        {F::Instr, T::Integer, "(text String, searchFor String, offset Integer)"},
        {F::ChrPos, T::Integer,
         "(text String, character String) or (text String, character String, caseSensitive Boolean)"},
        {F::Trim, T::String, "(text String)"},
    };
    for (const RowCase& row : rows) {
        // Names the row's function in any failure, since the loop otherwise gives no clue which
        // row failed.
        SCOPED_TRACE(SystemFunctionName(row.function).toStdString());
        EXPECT_EQ(SystemFunctionFacts::GetResultType(row.function), row.result);
        EXPECT_EQ(RenderAll(row.function), QString::fromLatin1(row.parameters));
    }
}

// The shorter overloads that the binder completes with defaults, and nothing else (ArrayLen's
// dimension has no default).
TEST(SystemFunctionFactsTest, OnlyTheDefaultedShorterOverloadsAreCompleted) {
    // Probes written argument counts 0 to 12 for every function and keeps the pairs whose
    // completion is non-empty; an empty completion means that count is not completed with
    // defaults.
    std::set<std::pair<F, int>> completed;
    for (int i = 0; i < SystemFunctionCount; ++i)
        for (int count = 0; count <= 12; ++count)
            if (!SystemFunctionFacts::GetArgumentCompletion(F(i), count).empty()) completed.emplace(F(i), count);
    // Each pair is a function and a written argument count that a shorter overload accepts; Rnd
    // appears for 0 and for 1 written arguments, while its longest, two-argument form never needs
    // completing.
    const std::set<std::pair<F, int>> expected = {
        {F::Graphics, 2},      {F::OpenFile, 1},    {F::Terminate, 0},    {F::PlayBGM, 1},      {F::Rnd, 0},
        {F::Rnd, 1},           {F::Rand, 1},        {F::PlayVideo, 1},    {F::StrPos, 2},       {F::ChrPos, 2},
        {F::DrawNineSlice, 9}, {F::DrawImageEx, 4}, {F::DrawSpriteEx, 5}, {F::SetDrawColor, 3},
    };
    EXPECT_EQ(completed, expected);

    // A left-out leading parameter takes its default in front of the written argument.
    const auto& rnd = SystemFunctionFacts::GetArgumentCompletion(F::Rnd, 1);
    // The completion has one slot per parameter of Rnd's longest overload, minValue then maxValue.
    ASSERT_EQ(rnd.size(), 2u);
    // WrittenIndex -1 marks a slot filled from DefaultValue, here minValue = 0.0; the next slot
    // takes written argument 0 as maxValue.
    EXPECT_EQ(rnd[0].WrittenIndex, -1);
    EXPECT_EQ(rnd[0].DefaultValue, LiteralValue(0.0));
    EXPECT_EQ(rnd[1].WrittenIndex, 0);
}

// Both the returned reference and the pointer it holds are compared, so a caller may keep either
// and rely on its address across calls.
TEST(SystemFunctionFactsTest, GetSignaturesReturnsTheSameListEachTime) {
    EXPECT_EQ(&SystemFunctionFacts::GetSignatures(F::Rand), &SystemFunctionFacts::GetSignatures(F::Rand));
    EXPECT_EQ(SystemFunctionFacts::GetSignatures(F::Rand).get(), SystemFunctionFacts::GetSignatures(F::Rand).get());
}

// The cases fit one rule: a given count that matches an overload comes back unchanged (Rnd 0 and
// 1, Graphics 2), and any other count, too many or too few, yields the longest overload's count
// (Rnd 4 → 2, ArrayLen 0 → 2, Graphics 1 → 3, Cls 2 → 0).
TEST(SystemFunctionFactsTest, ExpectedArgumentCount) {
    struct Case {
        F function;
        int given, expected;
    } cases[] = {
        {F::Rnd, 1, 1},      {F::Rnd, 4, 2},      {F::Rnd, 0, 0},      {F::Cls, 2, 0},      {F::Terminate, 0, 0},
        {F::ArrayLen, 3, 2}, {F::ArrayLen, 0, 2}, {F::Graphics, 2, 2}, {F::Graphics, 1, 3}, {F::Rand, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemFunctionFacts::GetExpectedArgumentCount(c.function, c.given), c.expected)
            << SystemFunctionName(c.function).toStdString() << " with " << c.given;
}

// 211 and -1 serve as values with no catalogue entry; lookups throw InvalidOperationException
// naming the raw number, while the display name and help slug return the number as text instead of
// throwing.
TEST(SystemFunctionFactsTest, AValueWithoutEntryFailsWithItsNumber) {
    const auto bad = F(211);
    try {
        SystemFunctionFacts::GetSignatures(bad);
        // Reached only if GetSignatures returned instead of throwing.
        FAIL();
    } catch (const InvalidOperationException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported system function '211'"));
    }
    EXPECT_THROW(SystemFunctionFacts::GetExpectedArgumentCount(bad, 0), InvalidOperationException);
    EXPECT_THROW(SystemFunctionFacts::GetResultType(bad), InvalidOperationException);
    EXPECT_THROW(SystemFunctionFacts::GetResultUserDefinedTypeName(F(-1)), InvalidOperationException);
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(bad), QStringLiteral("211"));
    EXPECT_EQ(SystemFunctionFacts::GetHelpSlug(bad), QStringLiteral("211"));
}

// Every display name is either the bare name or the bare name plus one suffix character; exactly
// 25 functions carry a suffix, such as the #, ! and $ seen in the checks below.
TEST(SystemFunctionFactsTest, DisplayNamesCarryTheTabledSuffixes) {
    int suffixed = 0;
    for (int i = 0; i < SystemFunctionCount; ++i) {
        const QString display = SystemFunctionFacts::GetDisplayName(F(i));
        // The tokenizer's source spelling and the catalogue's display name agree.
        EXPECT_EQ(display, SystemFunctionText(F(i)));
        if (display != SystemFunctionName(F(i))) {
            ++suffixed;
            // chopped(1) drops the last character, so "Trim$" must reduce to "Trim".
            EXPECT_EQ(display.chopped(1), SystemFunctionName(F(i)));
        }
    }
    EXPECT_EQ(suffixed, 25);
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(F::Str), QStringLiteral("Str"));
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(F::SetCurrentDir), QStringLiteral("SetCurrentDir"));
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(F::JoyAxis), QStringLiteral("JoyAxis#"));
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(F::RndFloat), QStringLiteral("RndFloat#"));
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(F::RndDouble), QStringLiteral("RndDouble!"));
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(F::Rnd), QStringLiteral("Rnd!"));
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(F::Trim), QStringLiteral("Trim$"));
    EXPECT_EQ(SystemFunctionFacts::GetDisplayName(F::ReadLine), QStringLiteral("ReadLine"));
}

// Slugs are the bare name lower-cased with hyphens between words, as these pairs show: BGM stays
// one word in play-bgm, VSync stays one in set-vsync, and the trailing A of PhysicsCollisionBodyA
// stands alone.
TEST(SystemFunctionFactsTest, HelpSlugs) {
    const std::pair<F, const char*> cases[] = {
        {F::LoadTiledMap, "load-tiled-map"},
        {F::AppDir, "app-dir"},
        {F::PlayBGM, "play-bgm"},
        {F::SetVSync, "set-vsync"},
        {F::PhysicsCollisionBodyA, "physics-collision-body-a"},
        {F::RndDouble, "rnd-double"},
        {F::Cls, "cls"},
        {F::JoyAxis, "joy-axis"},
        {F::DrawImageEx, "draw-image-ex"},
    };
    for (const auto& [f, slug] : cases) EXPECT_EQ(SystemFunctionFacts::GetHelpSlug(f), QString::fromLatin1(slug));
}

// A bare name matches in any case (drawtext, DRAWTEXT, AppDir for AppDir$), and the display name
// with its suffix matches as written, but a suffixed spelling in other case fails (appdir$,
// rndfloat#), as do a wrong or extra suffix (RndFloat!, Str$), surrounding spaces and the blank
// and empty names.
TEST(SystemFunctionFactsTest, TryGetFunction) {
    const std::pair<const char*, F> found[] = {
        {"drawtext", F::DrawText},  {"DRAWTEXT", F::DrawText}, {"DrawText", F::DrawText}, {"AppDir", F::AppDir},
        {"appdir", F::AppDir},      {"AppDir$", F::AppDir},    {"Rnd!", F::Rnd},          {"RNDFLOAT", F::RndFloat},
        {"RndFloat#", F::RndFloat}, {"JoyAxis#", F::JoyAxis},
    };
    for (const auto& [name, expected] : found) {
        // Starting from Trim shows whether the call writes the out parameter.
        eSystemFunction f = F::Trim;
        EXPECT_TRUE(SystemFunctionFacts::TryGetFunction(QString::fromLatin1(name), f)) << name;
        EXPECT_EQ(f, expected) << name;
    }
    const char* missing[] = {"appdir$", "RndFloat!", "rndfloat#", "   ", "", "Str$", "Foo", "AppDir$ ", "MilliSecs%"};
    for (const char* name : missing) {
        eSystemFunction f = F::Trim;
        EXPECT_FALSE(SystemFunctionFacts::TryGetFunction(QString::fromLatin1(name), f)) << name;
        // A failed lookup still writes the out parameter, resetting it to Cls.
        EXPECT_EQ(f, F::Cls) << name;
    }
    eSystemFunction f = F::Trim;
    // A null QString gives the same result as the empty string above.
    EXPECT_FALSE(SystemFunctionFacts::TryGetFunction(QString(), f));
    EXPECT_EQ(f, F::Cls);
}

// Signatures compare their parameter lists by pointer: a and b share one list and are equal with
// equal hashes, while c, holding a copy with the same content, is not equal; the record name also
// takes part in equality.
TEST(SystemFunctionFactsTest, RecordsCompareListsByIdentity) {
    const auto list = std::make_shared<const std::vector<SystemFunctionParameter>>(
        std::vector<SystemFunctionParameter>{{QStringLiteral("x"), T::Integer, 0}});
    const auto sameContent = std::make_shared<const std::vector<SystemFunctionParameter>>(*list);
    const SystemFunctionSignature a{F::Cls, T::Void, list, std::nullopt};
    const SystemFunctionSignature b{F::Cls, T::Void, list, std::nullopt};
    const SystemFunctionSignature c{F::Cls, T::Void, sameContent, std::nullopt};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_NE(a, c);
    EXPECT_NE(a, (SystemFunctionSignature{F::Cls, T::Void, list, QStringLiteral("X")}));

    // Parameters, by contrast, compare by value, with name (case included), type and rank all
    // counting.
    const SystemFunctionParameter p{QStringLiteral("x"), T::Integer, 0};
    EXPECT_EQ(p, (SystemFunctionParameter{QStringLiteral("x"), T::Integer, 0}));
    EXPECT_EQ(p.Hash(), (SystemFunctionParameter{QStringLiteral("x"), T::Integer, 0}).Hash());
    EXPECT_NE(p, (SystemFunctionParameter{QStringLiteral("X"), T::Integer, 0}));
    EXPECT_NE(p, (SystemFunctionParameter{QStringLiteral("x"), T::Integer, 1}));
    // ToString lists the fields by name in declaration order.
    EXPECT_EQ(p.ToString(), QStringLiteral("SystemFunctionParameter { Name = x, Type = Integer, ArrayRank = 0 }"));
}

}  // namespace
