/*
 * Checks scope guides: ScopeGuideCalculator::Calculate pairs block openers with closers line by
 * line into guides of opener line, closer line and indentation column. GetVisibleGuides and
 * IsActiveGuide choose the guides to show and to highlight for the caret line. SnapToPixel,
 * ScopeGuideRect and ScopeGuideExtent turn a guide into drawing geometry.
 */
#include "EditorTestSupport.h"
#include "ide/editor/EditorRowGeometry.h"
#include "ide/editor/ScopeGuideCalculator.h"

#include <gtest/gtest.h>

using namespace ZavikBasic::Ide;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

using Guides = std::vector<ScopeGuide>;

}  // namespace

TEST(ScopeGuideCalculator, PairsOpenersWithClosersLineByLine) {
    struct Case {
        const char* name;
        const char* text;
        Guides expected;
    };
    const Case cases[] = {
        {"for inside function",
         "Function F()\n  For i = 1 To 3\n    x = i\n  Next\nEnd Function",
         {{1, 5, 0}, {2, 4, 2}}},
        {"unclosed function runs to the last line", "Function F()\n  x = 1\n", {{1, 3, 0}}},
        {"stray Next ends every open block", "While a\n  If b Then\n    Next\nx\nWend", {{1, 3, 0}, {2, 3, 2}}},
        {"closer ends the blocks opened after its partner",
         "Sub S()\n  If a Then\n    Do\nEnd Sub\n",
         {{1, 4, 0}, {2, 4, 2}, {3, 4, 4}}},
        {"one-line If opens a guide too", "If a Then x = 1\nEnd If", {{1, 2, 0}}},
        {"comments open and close nothing", "While a\nRem   \nWend\n  end rem\n' Wend\nWend", {{1, 6, 0}}},
        {"Enum draws nothing", "Enum E\n  A\nEnd Enum", {}},
        {"Else, ElseIf and Case neither open nor close", "Select k\n Case 1\n Case Else\nEnd Select", {{1, 4, 0}}},
        {"tab and two blanks are 6 columns", "\t  Repeat\n\t  Until x", {{1, 2, 6}}},
        {"a refused line is skipped", "Type T\nEnd Type @\nField a", {{1, 3, 0}}},
        {"an overflowing literal skips the line", "While a\nWend 99999999999999999999\n", {{1, 3, 0}}},
        {"crlf", "Type T\r\nEnd Type\r\n", {{1, 2, 0}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ScopeGuideCalculator::Calculate(Q(c.text)), c.expected) << c.name;
}

TEST(ScopeGuides, TheInnermostGuideOfTheCaretLineIsActive) {
    const Guides guides =
        ScopeGuideCalculator::Calculate(Q("Function F()\n  x = 1\n  For i = 1 To 3\n    x = i\n  Next\nEnd Function"));
    ASSERT_EQ(guides, (Guides{{1, 6, 0}, {3, 5, 2}}));
    EXPECT_EQ(GetVisibleGuides(guides, 4), guides);
    EXPECT_FALSE(IsActiveGuide(guides[0], guides, 4));
    EXPECT_TRUE(IsActiveGuide(guides[1], guides, 4));
    EXPECT_EQ(GetVisibleGuides(guides, 2), (Guides{{1, 6, 0}}));
    EXPECT_TRUE(IsActiveGuide(guides[0], guides, 2));
    EXPECT_FALSE(IsActiveGuide(guides[1], guides, 2));  // outside the loop
    EXPECT_TRUE(GetVisibleGuides(guides, 7).empty());
}

TEST(ScopeGuides, GeometrySnapsToPixelsAndSkipsTheLeftEdge) {
    EXPECT_EQ(SnapToPixel(2.5, 1), 2.5);  // 2.5 rounds to 2 (halves to even), odd pen: +0.5
    EXPECT_EQ(SnapToPixel(3.5, 2), 4);
    // Indentation 4 at 8 units a character, thin pen: x = 32.5, one unit wide.
    EXPECT_EQ(ScopeGuideRect({1, 5, 4}, 8, 1, 16, 64, 500), QRectF(32, 16, 1, 47));
    // The active pen is 2 wide.
    EXPECT_EQ(ScopeGuideRect({1, 5, 4}, 8, 2, 16, 64, 500), QRectF(31, 16, 2, 47));
    // A block without indentation: drawn thin at 0.5, not drawn with the thick pen (x = 0).
    EXPECT_FALSE(ScopeGuideRect({1, 5, 0}, 8, 1, 16, 64, 500).isNull());
    // With the thick pen an x of 0 would put the rect's left edge at -1, as 32 gave 31 above, so
    // nothing is drawn.
    EXPECT_TRUE(ScopeGuideRect({1, 5, 0}, 8, 2, 16, 64, 500).isNull());
    EXPECT_TRUE(ScopeGuideRect({1, 5, 4}, 8, 1, 64, 64, 500).isNull());   // no height
    EXPECT_TRUE(ScopeGuideRect({1, 5, 80}, 8, 1, 16, 64, 500).isNull());  // beyond the view
}

TEST(ScopeGuides, ExtentRunsBetweenOpenerAndCloserOrToTheVisibleEdge) {
    // Lines 3 to 6 are shown, 16 units each, line 3 at the top.
    const std::vector<VisualRow> rows{{3, 0, 16}, {4, 16, 16}, {5, 32, 16}, {6, 48, 16}};
    using Extent = std::optional<std::pair<double, double>>;
    // Rows are line, top and height; a shown opener starts the guide below its row (0 + 16) and a
    // shown closer ends it at its row's top (48), otherwise the guide runs to the visible edge.
    EXPECT_EQ(ScopeGuideExtent({3, 6, 0}, rows), (Extent{{16, 48}}));  // below the opener, above the closer
    EXPECT_EQ(ScopeGuideExtent({1, 9, 0}, rows), (Extent{{0, 64}}));   // both out of view
    // Row 5 ends at 32 + 16 = 48, and the closer is out of view, so the guide runs on to the
    // bottom at 64.
    EXPECT_EQ(ScopeGuideExtent({5, 20, 0}, rows), (Extent{{48, 64}}));
    // Both lines lie above the first shown row, so there is no extent.
    EXPECT_EQ(ScopeGuideExtent({1, 2, 0}, rows), Extent());  // nothing shown
    const std::vector<VisualRow> tiny{{1, 0, 5}, {2, 5, 5}};
    // The start can pass the end, 12 against 5 here, rather than giving no value.
    EXPECT_EQ(ScopeGuideExtent({1, 2, 0}, tiny), (Extent{{12, 5}}));  // rows count 12: nothing to draw
}
