/*
 * Turns the parsed body of a help page into a tree of HelpControl values: headings, paragraphs,
 * lists, tables, images, links and coloured code. RenderElement dispatches on the lowercased
 * element name and passes a centered flag down; an element can turn that flag on but never off.
 * Inline content becomes a single text block when it holds only text and br, and otherwise becomes
 * InlineRows of one text block per word so rows can wrap. Links and images are resolved through
 * the held folder against the held page path, and elements the dispatch does not know are dropped
 * along with their content.
 */
#include "HelpPageRenderer.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ZavikBasic::Ide {

namespace {

constexpr HelpThickness NoMargin{};
constexpr HelpThickness FirstLineMargin{0, 0, 0, 2};
constexpr HelpThickness HeadingMargin{0, 8, 0, 4};
constexpr HelpThickness ImageMargin{0, 0, 0, 6};

// Only elements match, and LowerName is compared exactly, so callers pass lowercase names.
bool Is(const HelpXmlNode& node, QStringView name) { return node.IsElement && node.LowerName == name; }

// Removing "\r" makes CRLF text split into clean lines for ColorHelpCode.
QString WithoutCarriageReturns(QString text) {
    text.remove(u'\r');
    return text;
}

}  // namespace

// The rows of inline content being built; a row is kept once it is finished.
struct HelpPageRenderer::InlineRows {
    // The rows already closed, in order.
    std::vector<HelpControl> Finished;
    HelpControl Current;
    // Whether Current has received anything since it was last started.
    bool HasContent = false;
    bool Centered = false;

    // A new row gets Centered but not the first-line margin, so only the first row carries it. An
    // empty Current is still pushed, which keeps the blank line a leading br makes.
    void Finish() {
        Finished.push_back(std::move(Current));
        Current = HelpControl();
        Current.Kind = HelpControlKind::InlineRow;
        Current.Centered = Centered;
        HasContent = false;
    }
};

// Each run of whitespace becomes one blank, and leading and trailing whitespace is dropped: "  a
// \n b " gives "a b".
QString HelpPageRenderer::NormalizeHelpText(QStringView text) {
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && !out.isEmpty()) out += u' ';
        pendingBlank = false;
        out += c;
    }
    return out;
}

// One blank is kept at each end that had whitespace, so inline pieces stay apart: " x  y\n" gives
// " x y ". Whitespace alone gives empty.
QString HelpPageRenderer::NormalizeInlineHelpText(QStringView text) {
    const QString core = NormalizeHelpText(text);
    if (core.isEmpty()) return QString();
    QString out;
    if (text.front().isSpace()) out += u' ';
    out += core;
    if (text.back().isSpace()) out += u' ';
    return out;
}

bool HelpPageRenderer::IsCenteredHelpElement(const HelpXmlNode& element) {
    // The words "text-align" and "center" may appear anywhere in the style; they are not checked
    // as a single declaration.
    if (element.Attribute(u"align").compare(u"center", Qt::CaseInsensitive) == 0) return true;
    const QString style = element.Attribute(u"style");
    return style.contains(u"text-align", Qt::CaseInsensitive) && style.contains(u"center", Qt::CaseInsensitive);
}

bool HelpPageRenderer::IsInlineHelpElement(QStringView name) {
    // br counts as inline, so paragraphs and list items do not render it again as a block.
    for (const QStringView inlineName : {u"a", u"b", u"code", u"em", u"i", u"strong", u"u", u"br"}) {
        if (name.compare(inlineName, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

std::optional<double> HelpPageRenderer::ParseImageDimension(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);  // group separators allowed
    // Zero, negative values, NaN (which fails the > 0 test) and infinity are rejected; "120" gives
    // 120 and "50%" gives none.
    if (!ok || !(value > 0) || !std::isfinite(value)) return std::nullopt;
    return value;
}

HelpControl HelpPageRenderer::CreateTextBlock(QString text, double size, int weight, bool italic, bool underline,
                                              HelpThickness margin, bool centered) {
    HelpControl control;
    control.Kind = HelpControlKind::TextBlock;
    control.Text = std::move(text);
    control.FontSize = size;
    // A weight of 0 means unset, which is what i, em and u pass, and gives 400.
    control.Weight = weight == 0 ? 400 : weight;
    control.Italic = italic;
    control.Underline = underline;
    control.Margin = margin;
    control.Centered = centered;
    return control;
}

std::vector<HelpControl> HelpPageRenderer::RenderBody(const HelpXmlNode* body) const {
    Column column;
    if (body) RenderElements(body->Children, column, false);
    return column;
}

void HelpPageRenderer::RenderElements(const std::vector<HelpXmlNode>& nodes, Column& target, bool centered) const {
    for (const HelpXmlNode& node : nodes) {
        // Text nodes directly under body, div and cells are skipped here; only elements render.
        if (node.IsElement) RenderElement(node, target, centered);
    }
}

void HelpPageRenderer::RenderElement(const HelpXmlNode& element, Column& target, bool centered) const {
    centered = centered || IsCenteredHelpElement(element);
    const QString& name = element.LowerName;
    // h1 is 24 and 700, h3 is 16 and 600. h4 to h6 match no branch and are dropped.
    if (name == u"h1" || name == u"h3") {
        const bool top = name == u"h1";
        // Nested markup in a heading is flattened to its normalized text.
        target.push_back(CreateTextBlock(NormalizeHelpText(element.TextContent()), top ? 24 : 16, top ? 700 : 600,
                                         false, false, HeadingMargin, centered));
    } else if (name == u"h2") {
        HelpControl band;
        band.Kind = HelpControlKind::HeadingBand;
        band.Text = NormalizeHelpText(element.TextContent());
        band.FontSize = 18;
        band.Weight = 700;
        band.Margin = {0, 10, 0, 6};
        band.Centered = centered;
        target.push_back(std::move(band));
    } else if (name == u"p") {
        RenderParagraph(element, target, centered);
    } else if (name == u"b" || name == u"strong") {
        // InlineStyle is italic, weight, underline; b or strong outside a paragraph renders its
        // children as bold inline content.
        RenderInlineNodes(element.Children, target, centered, FirstLineMargin, {false, 700, false});
    } else if (name == u"i" || name == u"em") {
        RenderInlineNodes(element.Children, target, centered, FirstLineMargin, {true, 0, false});
    } else if (name == u"u") {
        RenderInlineNodes(element.Children, target, centered, FirstLineMargin, {false, 0, true});
    } else if (name == u"a") {
        // A link with an empty href or empty text is dropped.
        if (auto link = CreateHyperlink(element, centered, {}, NoMargin)) target.push_back(std::move(*link));
    } else if (name == u"ul" || name == u"ol") {
        RenderList(element, target, centered, name == u"ol");
    } else if (name == u"li") {
        // An li outside ul or ol is given a bullet.
        RenderListItem(element, target, centered, QStringLiteral("•"));
    } else if (name == u"hr") {
        HelpControl rule;
        rule.Kind = HelpControlKind::Rule;
        rule.Margin = {0, 8, 0, 8};
        rule.Centered = centered;
        target.push_back(std::move(rule));
    } else if (name == u"img") {
        RenderImage(element, target, centered, ImageMargin);
    } else if (name == u"pre" || name == u"code") {
        HelpControl code;
        code.Kind = HelpControlKind::CodeBlock;
        code.Text = WithoutCarriageReturns(element.TextContent());
        // Text keeps the whole code, and Runs holds the same text split into coloured pieces.
        code.Runs = ColorHelpCode(code.Text);
        code.FontSize = 13;
        code.Margin = {0, 0, 0, 2};
        code.Centered = centered;
        target.push_back(std::move(code));
    } else if (name == u"table") {
        RenderTable(element, target, centered);
    } else if (name == u"div" || name == u"article" || name == u"section") {
        RenderElements(element.Children, target, centered);
    } else if (name == u"center") {
        RenderElements(element.Children, target, true);
    }
}

void HelpPageRenderer::RenderParagraph(const HelpXmlNode& element, Column& target, bool centered) const {
    // In row mode, elements other than br, a, code, em, i, strong, b and u add nothing to the
    // rows, so the loop below renders them once.
    RenderInlineNodes(element.Children, target, centered, FirstLineMargin, {});
    // Images and blocks inside a paragraph come after its text.
    for (const HelpXmlNode& child : element.Children) {
        if (!child.IsElement) continue;
        if (child.LowerName == u"img") {
            // An image is centered when the paragraph is centered or when the image itself is.
            RenderImage(child, target, centered || IsCenteredHelpElement(child), ImageMargin);
        } else if (!IsInlineHelpElement(child.LowerName)) {
            RenderElement(child, target, centered);
        }
    }
}

void HelpPageRenderer::RenderInlineNodes(const std::vector<HelpXmlNode>& nodes, Column& target, bool centered,
                                         HelpThickness firstLineMargin, InlineStyle style) const {
    // An empty node list also counts as simple and yields nothing.
    const bool simple = std::all_of(nodes.begin(), nodes.end(),
                                    [](const HelpXmlNode& node) { return node.IsText() || Is(node, u"br"); });
    if (simple) {
        QString text;
        for (const HelpXmlNode& node : nodes)
            text += node.IsText() ? NormalizeInlineHelpText(node.Text) : QStringLiteral("\n");
        if (!text.isEmpty()) {
            target.push_back(CreateTextBlock(std::move(text), 14, style.Weight, style.Italic, style.Underline,
                                             firstLineMargin, centered));
        }
        return;
    }
    InlineRows rows;
    rows.Centered = centered;
    rows.Current.Kind = HelpControlKind::InlineRow;
    rows.Current.Centered = centered;
    rows.Current.Margin = firstLineMargin;
    AppendInlineNodes(nodes, rows, centered, style);
    // The last row is kept only when it has content; rows closed earlier by br are kept even when
    // empty.
    if (rows.HasContent) rows.Finish();
    for (HelpControl& row : rows.Finished) target.push_back(std::move(row));
}

void HelpPageRenderer::AppendInlineNodes(const std::vector<HelpXmlNode>& nodes, InlineRows& rows, bool centered,
                                         InlineStyle style) const {
    for (const HelpXmlNode& node : nodes) {
        if (node.IsText()) {
            const QString text = NormalizeInlineHelpText(node.Text);
            if (text.isEmpty()) continue;
            // Word pieces keep their trailing blank, so the row wraps between words.
            qsizetype start = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i].isSpace()) {
                    rows.Current.Children.push_back(CreateTextBlock(text.mid(start, i + 1 - start), 14, style.Weight,
                                                                    style.Italic, style.Underline, NoMargin, false));
                    start = i + 1;
                }
            }
            if (start < text.size()) {
                rows.Current.Children.push_back(
                    CreateTextBlock(text.mid(start), 14, style.Weight, style.Italic, style.Underline, NoMargin, false));
            }
            rows.HasContent = true;
            continue;
        }
        const QString& name = node.LowerName;
        if (name == u"br") {
            // The row is closed here, and the next row starts without the first-line margin.
            rows.Finish();
        } else if (name == u"a") {
            // A link keeps the surrounding weight and italic and is always underlined.
            if (auto link = CreateHyperlink(node, centered || IsCenteredHelpElement(node), style, NoMargin)) {
                rows.Current.Children.push_back(std::move(*link));
                rows.HasContent = true;
            }
        } else if (name == u"code") {
            if (auto code = CreateInlineCode(node, centered || IsCenteredHelpElement(node))) {
                rows.Current.Children.push_back(std::move(*code));
                rows.HasContent = true;
            }
        } else if (name == u"em" || name == u"i") {
            // Styles build up as they nest: <b><i>x</i></b> gives x as italic with weight 700.
            AppendInlineNodes(node.Children, rows, centered, {true, style.Weight, style.Underline});
        } else if (name == u"strong" || name == u"b") {
            AppendInlineNodes(node.Children, rows, centered, {style.Italic, 700, style.Underline});
        } else if (name == u"u") {
            AppendInlineNodes(node.Children, rows, centered, {style.Italic, style.Weight, true});
        }
    }
}

std::optional<HelpControl> HelpPageRenderer::CreateHyperlink(const HelpXmlNode& element, bool centered,
                                                             InlineStyle style, HelpThickness margin) const {
    const QString href = element.Attribute(u"href").trimmed();
    // All text below the link is flattened, so formatting inside it is lost.
    const QString text = NormalizeHelpText(element.TextContent());
    if (href.isEmpty() || text.isEmpty()) return std::nullopt;
    HelpControl link = CreateTextBlock(text, 14, style.Weight, style.Italic, true, margin, centered);
    link.Kind = HelpControlKind::Link;
    link.Target = m_folder.ResolveHelpHyperlink(m_pagePath, href);
    return link;
}

std::optional<HelpControl> HelpPageRenderer::CreateInlineCode(const HelpXmlNode& element, bool centered) {
    QString code = WithoutCarriageReturns(element.TextContent());
    // Code that is only whitespace is dropped; other code keeps its spacing untouched.
    if (code.trimmed().isEmpty()) return std::nullopt;
    HelpControl control;
    control.Kind = HelpControlKind::InlineCode;
    control.Text = std::move(code);
    control.FontSize = 13;
    control.Centered = centered;
    return control;
}

void HelpPageRenderer::RenderList(const HelpXmlNode& element, Column& target, bool centered, bool numbered) const {
    HelpControl list;
    list.Kind = HelpControlKind::List;
    list.Margin = {24, 0, 0, 0};
    list.Centered = centered;
    int number = 0;
    for (const HelpXmlNode& child : element.Children) {
        // Only li children count, so the numbers run 1., 2., and so on even with other nodes in
        // between.
        if (!Is(child, u"li")) continue;
        ++number;
        RenderListItem(child, list.Children, centered, numbered ? QString::number(number) + u'.' : QStringLiteral("•"));
    }
    target.push_back(std::move(list));
}

void HelpPageRenderer::RenderListItem(const HelpXmlNode& item, Column& target, bool centered,
                                      const QString& marker) const {
    centered = centered || IsCenteredHelpElement(item);
    HelpControl control;
    control.Kind = HelpControlKind::ListItem;
    control.Marker = marker;
    control.Margin = {0, 0, 0, 4};
    control.Centered = centered;
    // Like a paragraph, the item's inline text comes first and its block children, such as nested
    // lists, come after.
    RenderInlineNodes(item.Children, control.Children, centered, NoMargin, {});
    for (const HelpXmlNode& child : item.Children) {
        if (child.IsElement && !IsInlineHelpElement(child.LowerName)) RenderElement(child, control.Children, centered);
    }
    target.push_back(std::move(control));
}

void HelpPageRenderer::RenderTable(const HelpXmlNode& element, Column& target, bool centered) const {
    // Rows are taken from tr directly or one level down inside thead, tbody or tfoot, in document
    // order; deeper tr elements are not found.
    std::vector<const HelpXmlNode*> rows;
    for (const HelpXmlNode& child : element.Children) {
        if (Is(child, u"tr")) {
            rows.push_back(&child);
        } else if (Is(child, u"thead") || Is(child, u"tbody") || Is(child, u"tfoot")) {
            for (const HelpXmlNode& row : child.Children) {
                if (Is(row, u"tr")) rows.push_back(&row);
            }
        }
    }
    HelpControl table;
    table.Kind = HelpControlKind::Table;
    table.Margin = {0, 4, 0, 8};
    table.Centered = centered;
    table.RowCount = static_cast<int>(rows.size());
    for (int r = 0; r < table.RowCount; ++r) {
        int column = 0;
        for (const HelpXmlNode& cell : rows[r]->Children) {
            const bool header = Is(cell, u"th");
            // Only th and td count, and each adds exactly one column, so colspan is ignored.
            if (!header && !Is(cell, u"td")) continue;
            HelpControl border;
            border.Kind = HelpControlKind::TableCell;
            border.Row = r;
            border.Column = column++;
            border.IsHeader = header;
            border.Centered = centered;
            QString own;
            // Only the cell's own text nodes form its text, and child elements follow as blocks.
            // "<td>a <b>x</b> c</td>" gives "a c" and then a bold block "x".
            for (const HelpXmlNode& node : cell.Children) {
                if (node.IsText()) own += node.Text;
            }
            own = NormalizeHelpText(own);
            if (!own.isEmpty()) {
                border.Children.push_back(
                    CreateTextBlock(own, 14, header ? 700 : 400, false, false, NoMargin, centered));
            }
            RenderElements(cell.Children, border.Children, centered);
            table.Children.push_back(std::move(border));
        }
        // ColumnCount is the widest row; RowCount counts every row, including rows with no cells.
        table.ColumnCount = std::max(table.ColumnCount, column);
    }
    if (table.ColumnCount == 0) return;  // no row has a cell
    target.push_back(std::move(table));
}

void HelpPageRenderer::RenderImage(const HelpXmlNode& element, Column& target, bool centered,
                                   HelpThickness margin) const {
    const QString source = element.Attribute(u"src").trimmed();
    // An img without src renders nothing.
    if (source.isEmpty()) return;
    const QString file = m_folder.ResolveHelpAssetPath(m_pagePath, source);
    // A source that does not resolve to a file becomes placeholder text showing the source as
    // written.
    if (!QFileInfo(file).isFile()) {
        target.push_back(CreateTextBlock(QStringLiteral("[Missing image: ") + source + u']', 14, 400, false, false,
                                         margin, centered));
        return;
    }
    HelpControl image;
    image.Kind = HelpControlKind::Image;
    image.ImagePath = file;
    // A width or height that is missing or invalid stays empty.
    image.Width = ParseImageDimension(element.Attribute(u"width"));
    image.Height = ParseImageDimension(element.Attribute(u"height"));
    image.Margin = margin;
    image.Centered = centered;
    target.push_back(std::move(image));
}

}  // namespace ZavikBasic::Ide
