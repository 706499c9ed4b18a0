#pragma once
// What a help page's body shows, without widgets: a column of controls built from the
// page's elements with their sizes, weights, margins and centring, links already resolved
// and code examples already coloured. A thin widget builder turns it into controls.

#include <QString>
#include <optional>
#include <vector>

namespace ZavikBasic::Ide {

enum class HelpSyntaxKind { None, Comment, Keyword, String, Number, Boolean, SystemFunction, RuntimeConstant };

// One coloured piece of a code example; a line break is a run of one line feed.
struct HelpCodeRun {
    QString Text;
    HelpSyntaxKind Kind = HelpSyntaxKind::None;
    bool operator==(const HelpCodeRun&) const = default;
};

// Margins and paddings: left, top, right, bottom.
struct HelpThickness {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    bool operator==(const HelpThickness&) const = default;
};

enum class HelpControlKind {
    TextBlock,    // Text with FontSize, Weight, Italic, Underline
    HeadingBand,  // a second-level heading: Text on a band with lines above and below
    Rule,         // a horizontal line
    Image,        // ImagePath, optional Width and Height
    CodeBlock,    // Text (the code) and its coloured Runs, with a copy button
    InlineCode,   // Text, uncoloured, in a small box
    Link,         // Text leading to Target, with Italic and Weight
    InlineRow,    // a wrapping row of word pieces, links and inline code (Children)
    List,         // ListItem children
    ListItem,     // Marker ("•" or "3."), then the item's column (Children)
    Table,        // RowCount x ColumnCount, TableCell children
    TableCell,    // Row, Column, IsHeader, the cell's column (Children)
};

struct HelpControl {
    HelpControlKind Kind = HelpControlKind::TextBlock;
    QString Text;
    double FontSize = 14;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    HelpThickness Margin;
    bool Centered = false;
    QString Target;
    QString ImagePath;
    std::optional<double> Width;
    std::optional<double> Height;
    std::vector<HelpCodeRun> Runs;
    QString Marker;
    int Row = 0;
    int Column = 0;
    int RowCount = 0;
    int ColumnCount = 0;
    bool IsHeader = false;
    std::vector<HelpControl> Children;
};

}  // namespace ZavikBasic::Ide
