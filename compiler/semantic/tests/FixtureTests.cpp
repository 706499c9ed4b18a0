// A realistic program spread over three files, accepted, with the model a reader expects.

#include "AnalyzerTestSupport.h"

#include <QFileInfo>
#include <QStringList>

using namespace ZavikBasic::Compiler;
using namespace ZavikBasic::Compiler::Testing;

namespace {

// Builds a QStringList from UTF-8 literals so expected lists can be written inline and compared
// with EXPECT_EQ, which checks both the order and the count of elements.
QStringList Strings(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list.push_back(QString::fromUtf8(item));
    return list;
}

// ZB_SOURCE_DIR must expand to a string literal: it is joined to the path by literal concatenation
// at compile time, so the fixtures are read from the source tree whatever directory the tests run
// in.
QString FixturePath(const char* name) {
    return QStringLiteral(ZB_SOURCE_DIR "/compiler/semantic/tests/fixtures/arena/") + QString::fromLatin1(name);
}

// Runs the whole pipeline on the arena program: load main.zb from disk, parse, then analyse. The
// model also names entities.zb and util.zb, so loading main.zb brings those files in. Each test
// calls this again and shares no model with the others.
SemanticModel AnalyzeArena() {
    return SemanticAnalyzer::Build(Parser::Parse(SourceLineLoader::LoadFromFile(FixturePath("main.zb"))));
}

// "name:Kind:Type[:TypeName][:rankN]@file:line" with the file's base name.
QString Describe(const DeclaredSymbol& s) {
    QString text =
        s.Name + QLatin1Char(':') + DeclaredSymbolKindName(s.Kind) + QLatin1Char(':') + SemanticTypeName(s.Type);
    if (s.UserDefinedTypeName) text += QLatin1Char(':') + *s.UserDefinedTypeName;
    if (s.ArrayRank) text += QStringLiteral(":rank") + QString::number(s.ArrayRank);
    // Only the base name is kept, so the expected strings do not depend on where the source tree
    // is checked out.
    return text + QLatin1Char('@') + QFileInfo(s.FileName).fileName() + QLatin1Char(':') +
           QString::number(s.LineNumber);
}

QStringList DescribeAll(const SymbolList<DeclaredSymbol>& list) {
    QStringList parts;
    for (const DeclaredSymbol& s : *list) parts.push_back(Describe(s));
    return parts;
}

// Matches the name exactly, suffix included, so callers ask for "Length#" or "TotalScore%" rather
// than the bare name. An unknown name throws, which googletest reports as a failure of the test
// instead of leaving a reference to nothing.
const RoutineSymbol& RoutineNamed(const SemanticModel& model, const char* name) {
    for (const RoutineSymbol& r : *model.Routines)
        if (r.Name == QLatin1String(name)) return r;
    throw std::runtime_error(std::string("no routine ") + name);
}

TEST(ArenaFixtureTest, GlobalsAreDeclaredOnesInSourceOrderThenImplicitOnes) {
    const SemanticModel model = AnalyzeArena();
    const QStringList expected = Strings({
        "MAX_ENTITIES%:Constant:Integer@entities.zb:39",
        "BULLET_SPEED#:Constant:Double@entities.zb:40",
        "entities:Variable:UserDefined:Entity:rank1@entities.zb:42",
        "entityCount%:Variable:Integer@entities.zb:43",
        "SCREEN_W%:Constant:Integer@main.zb:10",
        "SCREEN_H%:Constant:Integer@main.zb:10",
        "TITLE$:Constant:String@main.zb:11",
        "GRAVITY:Constant:Double@main.zb:12",
        "FLAGS:Constant:Integer@main.zb:13",
        "state:Variable:Enum:GameState@main.zb:27",
        "scores:Variable:UserDefined:HighScore:rank1@main.zb:28",
        "scoreCount%:Variable:Integer@main.zb:29",
        "heat%:Variable:Integer:rank2@main.zb:30",
        "pixels%:Variable:Integer:rank1@main.zb:31",
        "player:Variable:UserDefined:Entity@main.zb:32",
        "currentWave:Variable:UserDefined:Wave@main.zb:33",
        "map:Variable:UserDefined:TiledMap@main.zb:34",
        "font%:Variable:Integer@main.zb:35",
        "image%:Variable:Integer@main.zb:35",
        "sprite%:Variable:Integer@main.zb:35",
        "shot%:Variable:Integer@main.zb:35",
        "elapsed#:Variable:Double@main.zb:36",
        "fps%:Variable:Integer@main.zb:36",
        "message$:Variable:String@main.zb:37",
        "frames%:Variable:Integer@main.zb:40",
        "bestTime#:Variable:Double@main.zb:41",
        "running:Variable:Unknown@main.zb:42",
        "lastKey:Variable:Unknown@main.zb:43",
        "countdown%:Variable:Integer@main.zb:273",
    });
    EXPECT_EQ(DescribeAll(model.GlobalSymbols), expected);
}

TEST(ArenaFixtureTest, RoutinesWithParametersAndLocals) {
    const SemanticModel model = AnalyzeArena();
    QStringList names;
    // The return type name is optional and is appended only for routines that have one, such as
    // NewVector's Vector.
    for (const RoutineSymbol& r : *model.Routines)
        names.push_back(r.Name + QLatin1Char(':') + RoutineKindName(r.Kind) + QLatin1Char(':') +
                        SemanticTypeName(r.ReturnType) +
                        (r.ReturnUserDefinedTypeName ? QLatin1Char(':') + *r.ReturnUserDefinedTypeName : QString()));
    // The expected list fixes the model's routine order; each Sub here reports Void with no type
    // name, and suffixed functions keep the suffix in their name.
    EXPECT_EQ(names, Strings({
                         "NewVector:Function:UserDefined:Vector",
                         "Length#:Function:Double",
                         "SpawnEntity:Function:UserDefined:Entity",
                         "MoveEntity:Sub:Void",
                         "RecordHit:Sub:Void",
                         "Clamp#:Function:Double",
                         "Sign%:Function:Integer",
                         "PadLeft$:Function:String",
                         "SumAll%:Function:Integer",
                         "GridSum%:Function:Integer",
                         "TotalScore%:Function:Integer",
                         "WaveSize%:Function:Integer",
                         "StateName$:Function:String",
                         "FindFreeSlot%:Function:Integer",
                         "LoadLevel:Function:Boolean",
                         "StartWave:Sub:Void",
                         "AddScore:Sub:Void",
                         "ReadInput:Sub:Void",
                         "UpdateHeat:Sub:Void",
                         "UpdateWorld:Sub:Void",
                         "DrawWorld:Sub:Void",
                         "Shutdown:Sub:Void",
                     }));

    const RoutineSymbol& spawn = RoutineNamed(model, "SpawnEntity");
    EXPECT_EQ(QFileInfo(spawn.FileName).fileName(), QStringLiteral("entities.zb"));
    EXPECT_EQ(spawn.LineNumber, 57);
    // Parameters carry the header's line, 57, and the single local e its Dim's line, 58.
    EXPECT_EQ(DescribeAll(spawn.Parameters),
              Strings({"kind:Parameter:Enum:EntityKind@entities.zb:57", "x#:Parameter:Double@entities.zb:57",
                       "y#:Parameter:Double@entities.zb:57"}));
    EXPECT_EQ(DescribeAll(spawn.Locals), Strings({"e:Variable:UserDefined:Entity@entities.zb:58"}));

    // A Dim and a For over the same name are two locals; implicit ones follow the explicit ones.
    EXPECT_EQ(DescribeAll(RoutineNamed(model, "TotalScore%").Locals),
              Strings({"i%:Variable:Integer@main.zb:46", "i%:Variable:Integer@main.zb:48",
                       "total%:Variable:Integer@main.zb:47"}));
    EXPECT_EQ(DescribeAll(RoutineNamed(model, "GridSum%").Parameters),
              Strings({"grid%:Parameter:Integer:rank2@util.zb:41"}));
    // The lines run 92, 95, 93, so this is not line order but the explicit-then-implicit order
    // described above.
    EXPECT_EQ(DescribeAll(RoutineNamed(model, "LoadLevel").Locals),
              Strings({"layer%:Variable:Integer@main.zb:92", "o%:Variable:Integer@main.zb:95",
                       "tiles%:Variable:Integer@main.zb:93"}));
    // shotEntity has neither a suffix nor a declared type, so it stays Unknown.
    EXPECT_EQ(DescribeAll(RoutineNamed(model, "ReadInput").Locals),
              Strings({"dx#:Variable:Double@main.zb:129", "dy#:Variable:Double@main.zb:130",
                       "shotEntity:Variable:Unknown@main.zb:149"}));
    // Assignments to globals, fields and elements declare no local.
    EXPECT_TRUE(RoutineNamed(model, "AddScore").Locals->empty());
    EXPECT_TRUE(RoutineNamed(model, "RecordHit").Locals->empty());
    EXPECT_TRUE(RoutineNamed(model, "Shutdown").Locals->empty());
}

// Type names with their field counts: the fixture's user types first, then the five built-in Tiled
// types.
TEST(ArenaFixtureTest, TypesAndEnums) {
    const SemanticModel model = AnalyzeArena();
    QStringList types;
    for (const TypeSymbol& t : *model.Types)
        types.push_back(t.Name + QLatin1Char('/') + QString::number(t.Fields->size()));
    EXPECT_EQ(types, Strings({"Vector/2", "Entity/8", "Wave/4", "HighScore/2", "TiledProperty/3", "TiledObject/10",
                              "TiledLayer/10", "TiledTileset/8", "TiledMap/13"}));

    // Index 1 depends on the type order checked just above, and the field indexes on Entity's
    // declaration order.
    const TypeSymbol& entity = (*model.Types)[1];
    const FieldSymbol& trail = (*entity.Fields)[6];
    EXPECT_EQ(trail.Name, QStringLiteral("Trail"));
    EXPECT_EQ(trail.UserDefinedTypeName, QStringLiteral("Vector"));
    // Trail is a fixed array of eight Vector values, so ArrayDimensions holds the literal size 8.
    EXPECT_EQ(*trail.ArrayDimensions, std::vector<std::int64_t>{8});
    const FieldSymbol& hits = (*entity.Fields)[7];
    EXPECT_TRUE(hits.IsRuntimeManagedArray);
    EXPECT_EQ((*entity.Fields)[0].Type, eSemanticType::Enum);
    EXPECT_EQ((*entity.Fields)[4].Type, eSemanticType::Boolean);

    // Each enum renders as Name(member=value,...); Pickup=10 followed by Spark=11 shows a member
    // without a value continuing from the one before.
    QStringList enums;
    for (const EnumSymbol& e : *model.Enums) {
        QStringList members;
        for (const EnumMemberSymbol& m : *e.Members)
            members.push_back(m.Name + QLatin1Char('=') + QString::number(m.Value));
        enums.push_back(e.Name + QLatin1Char('(') + members.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    EXPECT_EQ(enums,
              Strings({"EntityKind(Player=0,Enemy=1,Bullet=2,Pickup=10,Spark=11)",
                       "Facing(North=0,East=1,South=2,West=3)", "GameState(Title=0,Playing=1,Paused=2,GameOver=3)"}));
}

TEST(ArenaFixtureTest, AnAnalysisErrorInAnImportedFileNamesThatFile) {
    // The same program with one faulty line in an imported file, loaded from memory.
    const QString path = FixturePath("main.zb");
    // The key is built by FixturePath, the same way as the main file's path.
    const SourceOverrides overrides = {
        {FixturePath("util.zb"), QStringLiteral("Function Broken%()\n    Return undefinedName\nEnd Function\n")}};
    try {
        SemanticAnalyzer::Build(Parser::Parse(SourceLineLoader::LoadFromFile(path, &overrides)));
        // Reached only if analysis succeeds; the streamed text says so in the failure.
        FAIL() << "accepted";
    } catch (const SemanticErrorException& e) {
        // FileName holds the path of the file the error came from; comparing its base name checks
        // that it is the imported file and not main.zb.
        EXPECT_EQ(QFileInfo(e.FileName()).fileName(), QStringLiteral("util.zb"));
        EXPECT_EQ(e.LineNumber(), 2);
        EXPECT_EQ(e.ColumnNumber(), 12);
        EXPECT_EQ(e.Text(), QStringLiteral("undefined variable 'undefinedName'"));
    }
}

}  // namespace
