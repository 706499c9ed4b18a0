// The runtime header against the compiler's own tables: the prototypes of the system
// functions follow from the catalogue, and the constant enumerations hold exactly the
// names that the analyzer knows.
#include <gtest/gtest.h>

#include "compiler/semantic/RuntimeConstants.h"
#include "compiler/semantic/SystemFunctionFacts.h"

#include <QFile>
#include <algorithm>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

using namespace ZavikBasic::Compiler;

// Reads the header from the path given by the build definition ZB_RUNTIME_HEADER. Every test in
// this file starts from this list of lines.
QStringList HeaderLines() {
    QFile file(QStringLiteral(ZB_RUNTIME_HEADER));
    // If the file cannot be opened, the list is empty. The first two tests stop on that through
    // ASSERT_FALSE(isEmpty()).
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Splitting on '\n' leaves a final empty element when the text ends with a line break. The
    // check on "#endif" in the grouping test depends on that.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The lines before the inline fast paths at the header's end, which hold every prototype.
QStringList PrototypeLines() {
    QStringList lines = HeaderLines();
    // Finds the first line that begins with the marker. Lines that only contain it further along
    // do not count.
    const auto end = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QLatin1String("/* ---- Inline fast paths"));
    });
    // A missing marker is recorded as a failure, but the function still returns, and the later
    // checks then run over the whole header.
    EXPECT_NE(end, lines.end());
    // Keeps only the lines before the marker; the marker line itself is left out.
    return QStringList(lines.begin(), end);
}

// Spells each semantic type the way the header writes it. Any other type becomes "?", which no
// valid prototype contains, so such a parameter shows up as a mismatch instead of being skipped.
QString CType(eSemanticType type) {
    switch (type) {
    case eSemanticType::Integer: return QStringLiteral("long long");
    case eSemanticType::Double: return QStringLiteral("double");
    case eSemanticType::Float: return QStringLiteral("float");
    case eSemanticType::String: return QStringLiteral("const char*");
    case eSemanticType::Boolean: return QStringLiteral("bool");
    case eSemanticType::Void: return QStringLiteral("void");
    default: return QStringLiteral("?");
    }
}

// The prototype that the catalogue gives a system function: its name, the result and
// parameters of its longest overload; the few exceptions are written out in full.
QString DerivedPrototype(eSystemFunction function) {
    // These functions are checked before the catalogue because their header forms use types that
    // CType cannot spell: a TiledMap pointer, an int key code, and the pointer and source-location
    // parameters of the pixel functions.
    const QString name = SystemFunctionName(function);
    if (name == QLatin1String("LoadTiledMap")) return QStringLiteral("TiledMap* ZavikBasicRuntime_LoadTiledMap(const char* fileName);");
    if (name == QLatin1String("KeyDown") || name == QLatin1String("KeyHit"))
        return QStringLiteral("bool ZavikBasicRuntime_%1(int keyCode);").arg(name);
    if (name == QLatin1String("LoadImagePixels"))
        return QStringLiteral("void ZavikBasicRuntime_LoadImagePixels(long long imageReference, void** pixelsArrayPointer, long long* pixelCountPointer, const char* arrayName, const char* fileName, int lineNumber, int columnNumber);");
    if (name == QLatin1String("UpdateImagePixels"))
        return QStringLiteral("void ZavikBasicRuntime_UpdateImagePixels(long long imageReference, const long long* pixels, long long pixelCount, const char* arrayName, const char* fileName, int lineNumber, int columnNumber);");
    // Requires a non-null, non-empty overload list for every function that reaches this point,
    // since front() is taken at once.
    const auto& overloads = *SystemFunctionFacts::GetSignatures(function);
    const SystemFunctionSignature* longest = &overloads.front();
    for (const auto& overload : overloads)
        if (overload.Parameters->size() > longest->Parameters->size()) longest = &overload;
    QStringList parameters;
    for (const auto& parameter : *longest->Parameters) parameters << CType(parameter.Type) + QLatin1Char(' ') + parameter.Name;
    // For an Integer result with parameters (Integer x, String s), this builds "long long
    // ZavikBasicRuntime_Name(long long x, const char* s);". With no parameters, "(void)" is
    // written.
    return CType(longest->ResultType) + QStringLiteral(" ZavikBasicRuntime_") + name + QLatin1Char('(') +
           (parameters.isEmpty() ? QStringLiteral("void") : parameters.join(QStringLiteral(", "))) + QStringLiteral(");");
}

// For these three special forms, the header must declare no function under their own names.
bool IsSpecialForm(eSystemFunction function) {
    return function == eSystemFunction::ArrayLen || function == eSystemFunction::Resize || function == eSystemFunction::Free;
}

TEST(RuntimeHeaderFacts, CataloguePrototypesFollowFromTheCatalogue) {
    const QStringList lines = PrototypeLines();
    ASSERT_FALSE(lines.isEmpty());
    int derived = 0;
    // Walks every enumeration value from 0 to SystemFunctionCount - 1, so the enumeration must be
    // contiguous.
    for (int value = 0; value < SystemFunctionCount; ++value) {
        const auto function = static_cast<eSystemFunction>(value);
        // The leading space and the trailing parenthesis make the match cover the whole
        // identifier, so a longer name that contains this one is not counted.
        const QString prefix = QStringLiteral(" ZavikBasicRuntime_") + SystemFunctionName(function) + QLatin1Char('(');
        const auto declared = std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(prefix); });
        if (IsSpecialForm(function)) {
            EXPECT_EQ(declared, 0) << SystemFunctionName(function).toStdString();
            continue;
        }
        const QString prototype = DerivedPrototype(function);
        // The derived text must appear exactly once as a complete line. The next check requires
        // the name to appear on only one line, so no second declaration with other parameters can
        // pass.
        EXPECT_EQ(lines.count(prototype), 1) << prototype.toStdString();
        EXPECT_EQ(declared, 1) << prototype.toStdString();
        ++derived;
    }
    // 208 is the number of catalogue functions that are not special forms. Adding or removing a
    // system function changes it.
    EXPECT_EQ(derived, 208);
}

// The C function that the emitter calls for each system function, special forms included.
TEST(RuntimeHeaderFacts, EveryRuntimeSymbolOfTheCatalogueIsDeclared) {
    const QStringList lines = PrototypeLines();
    ASSERT_FALSE(lines.isEmpty());
    for (int value = 0; value < SystemFunctionCount; ++value) {
        const auto function = static_cast<eSystemFunction>(value);
        // Special forms are included here, so Resize and Free must resolve to a symbol the header
        // declares even though no prototype carries their own names.
        const QString symbol = SystemFunctionFacts::GetRuntimeSymbol(function);
        if (function == eSystemFunction::ArrayLen) {
            EXPECT_TRUE(symbol.isEmpty());  // the emitter writes the array's length itself
            continue;
        }
        // Uses the same whole-identifier matching as the first test, and expects exactly one
        // declaring line.
        const QString prefix = QLatin1Char(' ') + symbol + QLatin1Char('(');
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(prefix); }), 1)
            << symbol.toStdString();
    }
}

TEST(RuntimeHeaderFacts, PrototypesAreGroupedOnePerLine) {
    const QStringList lines = PrototypeLines();
    // Matches a whole line: a type made of letters and spaces, optional stars, one space, the
    // name, a parenthesised list and a semicolon. For example, "TiledMap*
    // ZavikBasicRuntime_LoadTiledMap(const char* fileName);" matches. A prototype split over
    // several lines does not.
    static const QRegularExpression prototype(QStringLiteral("^[A-Za-z][A-Za-z ]*\\** ZavikBasicRuntime_[A-Za-z]+\\(.*\\);$"));
    static const QRegularExpression comment(QStringLiteral("^/\\*\\* .+ \\*/$"));
    int prototypes = 0, comments = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Every line mentioning the prefix must be a complete prototype, so a comment or macro
        // that names a runtime function also fails.
        if (lines[i].contains(QLatin1String("ZavikBasicRuntime_"))) {
            EXPECT_TRUE(prototype.match(lines[i]).hasMatch()) << lines[i].toStdString();
            ++prototypes;
        }
        if (comment.match(lines[i]).hasMatch()) {
            ++comments;
            // The i > 0 test keeps the first line from reading lines[-1].
            EXPECT_TRUE(i > 0 && lines[i - 1].isEmpty()) << "a group starts after an empty line: " << lines[i].toStdString();
        }
    }
    // Exact totals: 289 prototype lines in 16 groups.
    EXPECT_EQ(prototypes, 289);
    EXPECT_EQ(comments, 16);
    const QStringList whole = HeaderLines();
    EXPECT_EQ(whole.first(), QStringLiteral("#ifndef ZAVIKBASIC_RUNTIME_H"));
    // Because of the trailing empty element from the split, "#endif" is the second-to-last
    // element.
    EXPECT_EQ(whole[whole.size() - 2], QStringLiteral("#endif"));  // the text ends with a line break
}

// Member names and values of the five constant enumerations, in header order.
std::vector<std::pair<QString, QString>> EnumMembers(const QStringList& lines) {
    // Each opener must match a whole header line exactly, so "enum ZavikBasicScancode {" written
    // on one line would not start a block.
    static const QStringList enums = {QStringLiteral("enum ZavikBasicScancode"), QStringLiteral("enum ZavikBasicBlendMode"),
                                      QStringLiteral("enum ZavikBasicScaleMode"), QStringLiteral("enum ZavikBasicJoyButton"),
                                      QStringLiteral("enum ZavikBasicJoyAxis")};
    // Each member line has four spaces, an uppercase name, " = ", then a decimal or "0x" value,
    // and an optional comma.
    static const QRegularExpression member(QStringLiteral("^    ([A-Z0-9_]+) = ([0-9A-Fx]+),?$"));
    std::vector<std::pair<QString, QString>> members;
    bool inside = false;
    for (const QString& line : lines) {
        // The else-if chain keeps the opener line itself from being parsed as a member. "};"
        // closes the block and "{" is skipped.
        if (enums.contains(line)) inside = true;
        else if (line.startsWith(QLatin1String("};"))) inside = false;
        else if (inside && line != QLatin1String("{")) {
            const auto match = member.match(line);
            // Any other line inside a block, blank lines and comments included, fails here. It is
            // still added with empty captures, which also upsets the count of 132.
            EXPECT_TRUE(match.hasMatch()) << line.toStdString();
            members.emplace_back(match.captured(1), match.captured(2));
        }
    }
    return members;
}

// 132 is the member count across all five enumerations.
TEST(RuntimeHeaderFacts, EnumerationMembersAreTheRuntimeConstantNames) {
    const auto members = EnumMembers(HeaderLines());
    ASSERT_EQ(members.size(), 132u);
    QStringList headerNames, knownNames;
    for (const auto& member : members) headerNames << member.first;
    for (const QString& name : RuntimeConstants::Names()) knownNames << name;
    EXPECT_EQ(headerNames, knownNames);  // same names, same spelling, same order

    const auto escape = std::find_if(members.begin(), members.end(), [](const auto& m) { return m.first == QLatin1String("KEY_ESC"); });
    ASSERT_NE(escape, members.end());
    // KEY_ESC is the one key written in decimal.
    EXPECT_EQ(escape->second, QStringLiteral("1"));
    for (const auto& member : members) {
        if (member.first.startsWith(QLatin1String("KEY_")) && member.first != QLatin1String("KEY_ESC")) {
            // Every other KEY_ value must be "0x" followed by exactly two characters, so a value
            // such as "0x100" fails.
            EXPECT_TRUE(member.second.startsWith(QLatin1String("0x")) && member.second.size() == 4) << member.first.toStdString();
        }
    }
}

}  // namespace
