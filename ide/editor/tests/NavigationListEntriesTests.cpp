// The navigation list entries built from real analyses of fixture programs.
#include "ide/editor/EditorAnalysisBuilder.h"
#include "EditorTestSupport.h"
#include "common/Paths.h"
#include "ide/editor/NavigationListEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ZavikBasic::Ide;

namespace {

// Turns UTF-8 literals into a QStringList, so each expected list below can be written as one brace
// list and compared whole.
QStringList L(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromUtf8(item);
    return list;
}

// The name is appended directly, since the folder part already ends with a slash.
QString Fixture(const char* name) {
    // From the source folder: __FILE__ may be relative to the build folder (compiler caches).
    return QStringLiteral(ZB_SOURCE_DIR "/ide/editor/tests/fixtures/navigation/") + QString::fromUtf8(name);
}

// A failed open is a non-fatal expectation that names the path; the test then goes on with the
// empty text an unopened QFile reads, so the list comparisons fail as well.
QString ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// "text @ location" per row, so one comparison shows order, texts and locations.
QStringList Rows(const std::vector<NavigationListItem>& items) {
    QStringList rows;
    for (const NavigationListItem& item : items)
        rows << item.DisplayText + QStringLiteral(" @ ") + item.LocationText.value_or(QStringLiteral("-"));
    return rows;
}

NavigationLists ListsOf(const QString& text, const QString& path) {
    // Runs the full editor analysis with the same path passed twice and a null last argument, then
    // builds the four lists from it; an empty path gives an untitled document.
    return BuildNavigationLists(EditorAnalysisBuilder::Analyze(text, path, path, nullptr));
}

// Every list is sorted by display text without regard to case and across both files: "origin"
// falls between "Draw" and "Reset", and world.zb's entries mix with game.zb's.
TEST(NavigationListEntriesTest, AProgramWithAnImportListsEveryKindSortedWithLocations) {
    const QString game = Fixture("game.zb");
    const NavigationLists lists = ListsOf(ReadFile(game), game);

    EXPECT_EQ(Rows(lists.Funcs), L({
                                     "Add(a : Integer, b : Integer) : Integer @ game.zb:19",
                                     "Draw() @ world.zb:4",
                                     "origin() : Point @ game.zb:23",
                                     "Reset() @ game.zb:29",
                                     "Scan(limit% : Integer) @ game.zb:34",
                                 }));
    // Constants and routine locals are not listed; arrays show their rank.
    EXPECT_EQ(Rows(lists.Vars), L({
                                    "grid% : Integer[,] @ game.zb:6",
                                    "lives% : Integer @ world.zb:2",
                                    "names$ : String[] @ game.zb:6",
                                    "score# : Double @ game.zb:5",
                                }));
    // The field count takes the singular for one field and the plural for zero or several.
    EXPECT_EQ(Rows(lists.Types), L({
                                     "Empty (0 fields) @ game.zb:8",
                                     "Player (3 fields) @ game.zb:13",
                                     "Point (1 field) @ game.zb:10",
                                 }));
    // Top level, inside a Sub, inside an If inside a For inside a Sub, and in the import.
    EXPECT_EQ(Rows(lists.Labels), L({
                                      "deep: @ game.zb:37",
                                      "resetting: @ game.zb:30",
                                      "start: @ game.zb:43",
                                      "worldLabel: @ world.zb:5",
                                  }));

    // After sorting, index 1 is Draw from the import: its LocationText shows only the file name,
    // while FilePath keeps the whole path and the column is 1.
    const NavigationListItem& draw = lists.Funcs[1];
    EXPECT_TRUE(ZavikBasic::Paths::Equal(draw.FilePath, Fixture("world.zb")));  // the full path, for opening
    EXPECT_EQ(draw.ColumnNumber, 1);
}

TEST(NavigationListEntriesTest, AnUntitledDocumentsEntriesCarryTheEditorName) {
    const NavigationLists lists = ListsOf(QStringLiteral("Dim a%\n\nSub Go()\nEnd Sub\n"), QString());
    ASSERT_EQ(lists.Funcs.size(), 1u);
    EXPECT_EQ(lists.Funcs[0].FilePath, EditorFileName);
    EXPECT_EQ(lists.Funcs[0].LocationText, QStringLiteral("<editor>:3"));
    EXPECT_EQ(Rows(lists.Vars), L({"a% : Integer @ <editor>:1"}));
}

TEST(NavigationListEntriesTest, AnAnalysisWithoutModelEmptiesEveryList) {
    // Both an unfinished Sub header and empty text give an analysis without a model, and then all
    // four lists come out empty rather than partly filled.
    for (const QString& text : {QStringLiteral("Sub Broken(\n"), QString()}) {
        const NavigationLists lists = ListsOf(text, QStringLiteral("/tmp/broken.zb"));
        EXPECT_TRUE(lists.Funcs.empty() && lists.Vars.empty() && lists.Types.empty() && lists.Labels.empty())
            << text.toStdString();
    }
}

TEST(NavigationListEntriesTest, LocationTexts) {
    EXPECT_EQ(BuildNavigationLocationDisplay(QStringLiteral("/src/game/main.zb"), 12), QStringLiteral("main.zb:12"));
    EXPECT_EQ(BuildNavigationLocationDisplay(QStringLiteral("/src/game/main.zb"), 0), QStringLiteral("main.zb"));
    EXPECT_EQ(BuildNavigationLocationDisplay(QStringLiteral("  "), 3), std::nullopt);
    EXPECT_EQ(BuildNavigationLocationDisplay(QString(), 3), std::nullopt);
}

}  // namespace
