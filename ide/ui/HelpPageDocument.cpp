/*
 * Writes a help page's control tree into a QTextDocument. NewPageDocument sets the page's margins
 * and base font. MeasureTableColumns first measures the unwrapped widths of table columns that are
 * not inside another table. DocumentWriter then walks the tree with one cursor. It writes
 * paragraphs, one-cell tables for heading bands and code examples, lists with hanging markers,
 * tables and images. Along the way it records each link target and each code frame in the
 * HelpPageDocument that the view uses. Everything is written inside one edit block.
 */
#include "HelpPageDocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>
#include <optional>

namespace ZavikBasic::Ide {

namespace {

// The widths of every column but the last, for each table outside a table in page order;
// none for a column whose content only a layout can measure.
using TableColumnWidths = std::vector<std::vector<std::optional<double>>>;

// Keeps m_fresh true while the cursor stands in an empty block that the next paragraph should
// reuse: the start of the document, a cell, or the block after a table. Writing a box or table
// moves m_cursor into its cell, and LeaveTable moves it back out.
class DocumentWriter {
public:
    DocumentWriter(HelpPageDocument& page, QString codeFont, const HelpBrushLookup& brush,
                   const TableColumnWidths& columnWidths)
        : m_page(page), m_cursor(page.Document), m_codeFont(std::move(codeFont)), m_brush(brush),
          m_columnWidths(columnWidths) {
        // Colours are looked up once per document, so a theme change needs a new document.
        m_border = Brush("ButtonShadowBrush", 0xFF808080);
        m_face = Brush("ButtonFaceBrush", 0xFFD3D3D3);
        m_link = Brush("SystemFunctionForegroundBrush", 0xFF0000FF);
    }

    // The controls of one column, blocks apart by the column's spacing.
    void WriteColumn(const std::vector<HelpControl>& controls, int spacing, int indent) {
        // Spacing is added below every block the column writes.
        for (const HelpControl& control : controls) Write(control, spacing, indent);
    }

    void BeginFrame() { m_fresh = true; }

private:
    QColor Brush(const char* key, QRgb fallback) const {
        return m_brush(QString::fromLatin1(key), QColor::fromRgba(fallback));
    }

    // A new block, or the empty one a frame or cell starts with.
    void NewBlock(const QTextBlockFormat& format) {
        // Reusing the empty block avoids a blank first line in each cell and a blank line after
        // each table.
        if (m_fresh) {
            m_cursor.setBlockFormat(format);
        } else {
            m_cursor.insertBlock(format, QTextCharFormat());
        }
        m_fresh = false;
    }

    // Spacing and indent fold into the margins: Margin.Left 4 at indent 24 gives a left margin of
    // 28, and Margin.Bottom 2 with spacing 10 gives a bottom margin of 12.
    QTextBlockFormat BlockFormat(const HelpControl& c, int spacing, int indent) const {
        QTextBlockFormat format;
        format.setTopMargin(c.Margin.Top);
        format.setBottomMargin(c.Margin.Bottom + spacing);
        format.setLeftMargin(indent + c.Margin.Left);
        format.setRightMargin(c.Margin.Right);
        format.setAlignment(c.Centered ? Qt::AlignHCenter : Qt::AlignLeft);
        return format;
    }

    QTextCharFormat TextFormat(const HelpControl& c) const {
        QTextCharFormat format;
        format.setProperty(QTextFormat::FontPixelSize, qRound(c.FontSize));
        // A weight of 0 means normal weight, 400.
        format.setFontWeight(c.Weight == 0 ? 400 : c.Weight);
        format.setFontItalic(c.Italic);
        format.setFontUnderline(c.Underline);
        return format;
    }

    QTextCharFormat CodeFormat(int pixels) const {
        QTextCharFormat format;
        // If the editor font is missing, the generic monospace family is tried next.
        format.setFontFamilies({m_codeFont, QStringLiteral("monospace")});
        format.setFontFixedPitch(true);
        format.setFontStyleHint(QFont::Monospace);
        format.setProperty(QTextFormat::FontPixelSize, pixels);
        return format;
    }

    // Pieces of a row: words, links and inline code.
    void WritePieces(const std::vector<HelpControl>& pieces) {
        // Word pieces of one style go in as one run: one insertion instead of one per word.
        const auto sameWords = [](const HelpControl& a, const HelpControl& b) {
            // Only neighbouring plain word pieces with the same weight, slant, underline and size
            // merge; a link or inline code ends the run.
            return a.Kind == HelpControlKind::TextBlock && b.Kind == HelpControlKind::TextBlock &&
                   a.Weight == b.Weight && a.Italic == b.Italic && a.Underline == b.Underline &&
                   a.FontSize == b.FontSize;
        };
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const HelpControl& piece = pieces[i];
            if (piece.Kind == HelpControlKind::TextBlock) {
                QString words = piece.Text;
                while (i + 1 < pieces.size() && sameWords(piece, pieces[i + 1])) words += pieces[++i].Text;
                // Line separators break the line without starting a new block, so the row's block
                // margins cover all its lines.
                m_cursor.insertText(words.replace(u'\n', QChar::LineSeparator), TextFormat(piece));
                continue;
            }
            QTextCharFormat format = TextFormat(piece);
            QString text = piece.Text;
            if (piece.Kind == HelpControlKind::Link) {
                format.setAnchor(true);
                // The href is the link's index in LinkTargets, added in the same step, so hrefs
                // count up from 0 in page order.
                format.setAnchorHref(QString::number(m_page.LinkTargets.size()));
                format.setForeground(m_link);
                format.setFontUnderline(true);
                format.setToolTip(piece.Target);
                m_page.LinkTargets << piece.Target;
            } else if (piece.Kind == HelpControlKind::InlineCode) {
                format = CodeFormat(13);
                format.setBackground(m_face);
                // Inline code does not wrap; a thin space keeps the box off its neighbours.
                text = QChar(0x2009) + text.replace(u' ', QChar(0xA0)).replace(u'\n', QChar(0xA0)) + QChar(0x2009);
            }
            m_cursor.insertText(text.replace(u'\n', QChar::LineSeparator), format);
        }
    }

    // A one-cell table: the frame of a heading band or a code example.
    QTextTable* InsertBox(const HelpControl& c, int spacing, int indent, const QColor& background, bool allSides,
                          QMargins padding) {
        // With allSides the box has a 1-pixel border all round, as code examples do. Otherwise
        // only the cell has top and bottom lines, as heading bands do.
        QTextTableFormat table;
        table.setBorderCollapse(true);
        table.setBorder(allSides ? 1 : 0);
        table.setBorderBrush(m_border);
        table.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        table.setCellSpacing(0);
        table.setCellPadding(0);
        table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table.setTopMargin(c.Margin.Top + spacing / 2);  // a block's bottom margin does not reach past a frame
        table.setBottomMargin(c.Margin.Bottom + spacing);
        table.setLeftMargin(indent + c.Margin.Left);
        table.setAlignment(c.Centered ? Qt::AlignHCenter : Qt::AlignLeft);
        // The cursor ends up inside the new table, where writing continues until LeaveTable.
        QTextTable* box = InsertTable(1, 1, table);
        QTextTableCellFormat cell;
        cell.setBackground(background);
        cell.setLeftPadding(padding.left());
        cell.setTopPadding(padding.top());
        cell.setRightPadding(padding.right());
        cell.setBottomPadding(padding.bottom());
        if (!allSides) {
            for (auto side : {&QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setBottomBorder})
                (cell.*side)(1);
            cell.setTopBorderBrush(m_border);
            cell.setBottomBorderBrush(m_border);
            cell.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cell.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        }
        box->cellAt(0, 0).setFormat(cell);
        return box;
    }

    QTextTable* InsertTable(int rows, int columns, const QTextTableFormat& format) {
        QTextTable* table = m_cursor.insertTable(rows, columns, format);
        m_fresh = true;
        return table;
    }

    // Back to the block after a table, where the column goes on.
    void LeaveTable(QTextTable* table) {
        // Going from the end of the last cell, NextBlock steps out to the block after the table.
        // It is still empty, so it counts as fresh.
        m_cursor = table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_fresh = true;
    }

    void WriteCode(const HelpControl& c, int spacing, int indent) {
        // The right padding includes HelpCodeCopyButtonRoom, where the view puts the copy button,
        // so the button never covers code.
        QTextTable* box = InsertBox(c, spacing, indent, m_face, true, QMargins(10, 8, 10 + HelpCodeCopyButtonRoom, 8));
        m_cursor = box->cellAt(0, 0).firstCursorPosition();
        // The entries follow HelpSyntaxKind's numbering, because each run picks its format as
        // formats[int(run.Kind)]; entry 0 is also the format for new lines.
        static const struct {
            const char* key;
            QRgb fallback;
        } kinds[] = {
            {"EditorForegroundBrush", 0xFF000000},         {"CommentForegroundBrush", 0xFF008000},
            {"KeywordForegroundBrush", 0xFF000000},        {"StringForegroundBrush", 0xFFA52A2A},
            {"NumberForegroundBrush", 0xFF800000},         {"BooleanForegroundBrush", 0xFF800080},
            {"SystemFunctionForegroundBrush", 0xFF0000FF}, {"RuntimeConstantForegroundBrush", 0xFFB8860B},
        };
        QTextCharFormat formats[8];
        for (int i = 0; i < 8; ++i) {
            formats[i] = CodeFormat(13);
            formats[i].setForeground(Brush(kinds[i].key, kinds[i].fallback));
        }
        formats[int(HelpSyntaxKind::Comment)].setFontItalic(true);
        formats[int(HelpSyntaxKind::Keyword)].setFontWeight(700);
        QTextBlockFormat line;
        line.setAlignment(Qt::AlignLeft);
        m_cursor.setBlockFormat(line);
        for (const HelpCodeRun& run : c.Runs) {
            // A run that is exactly one newline starts a new block in the cell, so each code line
            // is its own block.
            if (run.Text == u"\n") {
                m_cursor.insertBlock(line, formats[0]);
            } else {
                m_cursor.insertText(run.Text, formats[int(run.Kind)]);
            }
        }
        // The frame lets the view find the example on screen; c.Text is what the copy button puts
        // on the clipboard.
        m_page.CodeBlocks.push_back({box, c.Text});
        LeaveTable(box);
    }

    // Each item's marker hangs left of its text: "•" or "3.", then a gap of 8.
    void WriteList(const HelpControl& c, int indent) {
        QFont markerFont = m_page.Document->defaultFont();
        markerFont.setPixelSize(14);
        markerFont.setWeight(QFont::Bold);
        const QFontMetricsF metrics(markerFont);
        QTextCharFormat marker;
        marker.setFont(markerFont);
        QTextCharFormat gap;
        gap.setProperty(QTextFormat::FontPixelSize, 8);  // an em space of 8 pixels
        for (const HelpControl& item : c.Children) {
            // When the item opens with words or a row, they share the marker's block. Otherwise
            // the marker stands alone in its block and every child follows below it.
            const bool inlineFirst =
                !item.Children.empty() && (item.Children.front().Kind == HelpControlKind::TextBlock ||
                                           item.Children.front().Kind == HelpControlKind::InlineRow);
            const HelpControl first = inlineFirst ? item.Children.front() : HelpControl();
            // The hang is the rounded-up marker width plus the 8-pixel gap. A marker 6.3 wide
            // gives 15, so the left margin is indent + 15 and the first line starts 15 further
            // left, at indent, where the marker goes. Wrapped lines then line up with the text
            // after the gap.
            const double hang = std::ceil(metrics.horizontalAdvance(item.Marker)) + 8;
            QTextBlockFormat format = BlockFormat(first, 0, indent);
            format.setLeftMargin(indent + hang);
            format.setTextIndent(-hang);
            // Item and first-child bottom margins add up; no column spacing applies to the
            // marker's block.
            format.setBottomMargin(item.Margin.Bottom + first.Margin.Bottom);
            format.setAlignment(item.Centered ? Qt::AlignHCenter : Qt::AlignLeft);
            NewBlock(format);
            m_cursor.insertText(item.Marker, marker);
            m_cursor.insertText(QString(QChar(0x2003)), gap);
            if (first.Kind == HelpControlKind::TextBlock && inlineFirst) {
                m_cursor.insertText(QString(first.Text).replace(u'\n', QChar::LineSeparator), TextFormat(first));
            } else if (inlineFirst) {
                WritePieces(first.Children);
            }
            // What follows in the item sits under its text, past the marker.
            const std::vector<HelpControl> rest(item.Children.begin() + (inlineFirst ? 1 : 0), item.Children.end());
            WriteColumn(rest, 4, indent + qRound(hang));
        }
    }

    void WriteTable(const HelpControl& c, int spacing, int indent) {
        QTextTableFormat format;
        format.setBorderCollapse(true);
        format.setBorder(1);
        format.setBorderBrush(m_border);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setTopMargin(c.Margin.Top + spacing / 2);
        format.setBottomMargin(c.Margin.Bottom + spacing);
        format.setLeftMargin(indent);
        // Only tables outside any table take measured widths. CollectOuterTables lists the same
        // tables in the same order, so m_outerTables indexes their widths.
        const bool outer = m_tableDepth == 0;
        if (outer && m_outerTables < m_columnWidths.size()) {
            // Every column as wide as its content, the last one taking the rest of the width.
            QList<QTextLength> columns;
            // Measured columns get a fixed width and unmeasured ones a variable width, and the
            // last column is variable too. Measured widths of 120 and 90 for a three-column table
            // give fixed 120, fixed 90, variable.
            for (const std::optional<double>& width : m_columnWidths[m_outerTables])
                columns << (width ? QTextLength(QTextLength::FixedLength, *width) : QTextLength());
            columns << QTextLength();
            format.setColumnWidthConstraints(columns);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        }
        format.setAlignment(c.Centered ? Qt::AlignHCenter : Qt::AlignLeft);
        // A table with no rows still gets one.
        QTextTable* table = InsertTable(std::max(c.RowCount, 1), c.ColumnCount, format);
        if (outer) ++m_outerTables;
        ++m_tableDepth;
        QTextTableCellFormat cellFormat;
        cellFormat.setLeftPadding(8);
        cellFormat.setRightPadding(8);
        cellFormat.setTopPadding(6);
        cellFormat.setBottomPadding(6);
        // The places a shorter row leaves empty are padded too, so every column lines up.
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) table->cellAt(row, column).setFormat(cellFormat);
        for (const HelpControl& cell : c.Children) {
            // Cells go to their own row and column, so the children's order does not matter;
            // header cells get the face colour.
            QTextTableCell place = table->cellAt(cell.Row, cell.Column);
            if (cell.IsHeader) {
                QTextTableCellFormat header = cellFormat;
                header.setBackground(m_face);
                place.setFormat(header);
            }
            m_cursor = place.firstCursorPosition();
            // The cell's empty first block is reused; cell content has no spacing or indent of its
            // own.
            m_fresh = true;
            WriteColumn(cell.Children, 0, 0);
        }
        --m_tableDepth;
        LeaveTable(table);
    }

    void Write(const HelpControl& c, int spacing, int indent) {
        switch (c.Kind) {
        case HelpControlKind::TextBlock:
            NewBlock(BlockFormat(c, spacing, indent));
            m_cursor.insertText(QString(c.Text).replace(u'\n', QChar::LineSeparator), TextFormat(c));
            break;
        case HelpControlKind::InlineRow:
            NewBlock(BlockFormat(c, spacing, indent));
            WritePieces(c.Children);
            break;
        case HelpControlKind::Link:
        case HelpControlKind::InlineCode: {
            NewBlock(BlockFormat(c, spacing, indent));
            // A lone link or code piece gets a block of its own and is then written as a one-piece
            // row.
            HelpControl piece = c;
            WritePieces({piece});
            break;
        }
        case HelpControlKind::HeadingBand: {
            QTextTable* band = InsertBox(c, spacing, indent, Brush("HelpHeadingBackgroundBrush", 0xFFD3D3D3), false,
                                         QMargins(12, 6, 12, 6));
            m_cursor = band->cellAt(0, 0).firstCursorPosition();
            QTextBlockFormat block;
            block.setAlignment(c.Centered ? Qt::AlignHCenter : Qt::AlignLeft);
            m_cursor.setBlockFormat(block);
            QTextCharFormat text = TextFormat(c);
            text.setForeground(Brush("HelpHeadingForegroundBrush", 0xFF000000));
            m_cursor.insertText(c.Text, text);
            LeaveTable(band);
            break;
        }
        case HelpControlKind::Rule: {
            QTextBlockFormat format = BlockFormat(c, spacing, indent);
            // A rule is an empty block whose trailing ruler spans the full width, drawn in the
            // border colour.
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                               QTextLength(QTextLength::PercentageLength, 100));
            format.setProperty(QTextFormat::OutlinePen, QPen(m_border));
            NewBlock(format);
            break;
        }
        case HelpControlKind::Image: {
            NewBlock(BlockFormat(c, spacing, indent));
            QImage image(c.ImagePath);
            if (image.isNull()) break;  // left out without a message
            QTextImageFormat format;
            format.setName(c.ImagePath);
            QSizeF size = image.deviceIndependentSize();
            const QSizeF natural = size;
            // With both sizes given, both are used. With one, the other keeps the image's
            // proportions: a natural 400×200 image with Width 100 becomes 100×50.
            if (c.Width && c.Height) {
                size = QSizeF(*c.Width, *c.Height);
            } else if (c.Width) {
                size = QSizeF(*c.Width, natural.height() * *c.Width / natural.width());
            } else if (c.Height) {
                size = QSizeF(natural.width() * *c.Height / natural.height(), *c.Height);
            }
            // Sizes wider than the natural width shrink in proportion: Width 800 gives 800×400,
            // then 400×200, and Height 400 also ends at 400×200.
            if (size.width() > natural.width()) size *= natural.width() / size.width();  // at most its own width
            format.setWidth(size.width());
            format.setHeight(size.height());
            // The image is registered under its path, the same name the image format uses, so the
            // document takes it from here.
            m_page.Document->addResource(QTextDocument::ImageResource, QUrl(c.ImagePath), image);
            m_cursor.insertImage(format);
            break;
        }
        case HelpControlKind::CodeBlock: WriteCode(c, spacing, indent); break;
        // A list's own left margin adds to the indent of everything inside it.
        case HelpControlKind::List: WriteList(c, indent + qRound(c.Margin.Left)); break;
        case HelpControlKind::Table: WriteTable(c, spacing, indent); break;
        case HelpControlKind::ListItem: {
            // A lone item is written as a one-item list.
            HelpControl list;
            list.Kind = HelpControlKind::List;
            list.Centered = c.Centered;
            list.Children = {c};
            WriteList(list, indent);
            break;
        }
        // A cell met outside a table is written as a column with spacing 4.
        case HelpControlKind::TableCell: WriteColumn(c.Children, 4, indent); break;
        }
    }

    // Nothing shown here reads this width.
    static constexpr int ListIndentWidth = 24;

    HelpPageDocument& m_page;
    QTextCursor m_cursor;
    QString m_codeFont;
    const HelpBrushLookup& m_brush;
    const TableColumnWidths& m_columnWidths;
    std::size_t m_outerTables = 0;  // written so far
    // Greater than 0 while writing inside a table.
    int m_tableDepth = 0;
    QColor m_border;
    QColor m_face;
    QColor m_link;
    bool m_fresh = true;
};

// Undo history is off for a page that is only written once. The base font is the application's at
// 14 pixels, and the page has margins of 20 at the sides and 16 at the top and bottom.
QTextDocument* NewPageDocument(QObject* parent) {
    auto* document = new QTextDocument(parent);
    document->setUndoRedoEnabled(false);
    document->setIndentWidth(24);
    document->setDocumentMargin(0);
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    document->setDefaultFont(font);
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setLeftMargin(20);
    root.setRightMargin(20);
    root.setTopMargin(16);
    root.setBottomMargin(16);
    document->rootFrame()->setFrameFormat(root);
    return document;
}

// The tables outside a table, in the order the writer meets them.
void CollectOuterTables(const std::vector<HelpControl>& controls, std::vector<const HelpControl*>& tables) {
    // The walk does not go into a table's children, so tables nested in a table are not listed,
    // just as the writer does not size them.
    for (const HelpControl& control : controls) {
        if (control.Kind == HelpControlKind::Table)
            tables.push_back(&control);
        else
            CollectOuterTables(control.Children, tables);
    }
}

// Widths of text as the page's fonts draw it.
class TextWidths {
public:
    // The code font is set up as in the writer's code format at 13 pixels, so measured widths
    // match what is drawn.
    TextWidths(QFont body, const QString& codeFontFamily) : m_body(std::move(body)) {
        m_code.setFamilies({codeFontFamily, QStringLiteral("monospace")});
        m_code.setFixedPitch(true);
        m_code.setStyleHint(QFont::Monospace);
        m_code.setPixelSize(13);
    }

    // The widest line of a cell's content when nothing wraps; none for content that only a
    // layout can measure (lists, images, tables).
    std::optional<double> Cell(const std::vector<HelpControl>& content) {
        // Blocks in a cell stack vertically, so the cell is as wide as its widest block, and one
        // unmeasurable block makes the whole cell unmeasurable.
        double widest = 0;
        for (const HelpControl& control : content) {
            const std::optional<double> width = Width(control);
            if (!width) return std::nullopt;
            widest = std::max(widest, *width);
        }
        return widest;
    }

private:
    std::optional<double> Width(const HelpControl& c) {
        switch (c.Kind) {
        case HelpControlKind::TextBlock:
        case HelpControlKind::Link: {
            double widest = 0;
            // Each newline-separated line is measured on its own, as the writer shows them on
            // separate lines.
            for (const QString& line : c.Text.split(u'\n')) widest = std::max(widest, Body(c).horizontalAdvance(line));
            return widest;
        }
        case HelpControlKind::InlineCode:
            return QFontMetricsF(m_code).horizontalAdvance(QChar(0x2009) + c.Text + QChar(0x2009));
        case HelpControlKind::InlineRow: {
            // Pieces of a row sit side by side, so their widths add up.
            double sum = 0;
            for (const HelpControl& piece : c.Children) {
                const std::optional<double> width = Width(piece);
                if (!width) return std::nullopt;
                sum += *width;
            }
            return sum;
        }
        case HelpControlKind::CodeBlock: {
            // The widest line of runs, keywords in bold, in the box with its padding, the
            // room of the copy button and the borders of the box and its cell.
            QFont bold = m_code;
            bold.setWeight(QFont::Bold);
            QFont italic = m_code;
            italic.setItalic(true);
            const QFontMetricsF plain(m_code), keyword(bold), comment(italic);
            double line = 0;
            double widest = 0;
            for (const HelpCodeRun& run : c.Runs) {
                if (run.Text == u"\n") {
                    line = 0;
                    continue;
                }
                // Keywords are bold and comments italic, as the writer draws them.
                const QFontMetricsF& metrics = run.Kind == HelpSyntaxKind::Keyword   ? keyword
                                               : run.Kind == HelpSyntaxKind::Comment ? comment
                                                                                     : plain;
                line += metrics.horizontalAdvance(run.Text);
                widest = std::max(widest, line);
            }
            // 10 on either side is the cell's padding. A widest line of 300 gives 326 plus the
            // button room.
            return widest + 10 + 10 + HelpCodeCopyButtonRoom + 6;
        }
        default: return std::nullopt;
        }
    }

    QFontMetricsF Body(const HelpControl& c) {
        QFont font = m_body;
        font.setPixelSize(qRound(c.FontSize));
        // The same weight rule as the writer: 0 means 400.
        font.setWeight(QFont::Weight(c.Weight == 0 ? 400 : c.Weight));
        font.setItalic(c.Italic);
        return QFontMetricsF(font);
    }

    QFont m_body;
    QFont m_code;
};

// The widths of every column but the last when nothing wraps, from the fonts of their text.
TableColumnWidths MeasureTableColumns(const std::vector<HelpControl>& controls, const QFont& body,
                                      const QString& codeFontFamily) {
    std::vector<const HelpControl*> tables;
    CollectOuterTables(controls, tables);
    TextWidths text(body, codeFontFamily);
    TableColumnWidths widths;
    for (const HelpControl* table : tables) {
        // Every column but the last starts measured at 0, so the first cell's width can be
        // compared; a one-column table gets no entries.
        std::vector<std::optional<double>>& columns = widths.emplace_back(std::max(table->ColumnCount - 1, 0), 0.0);
        for (const HelpControl& cell : table->Children) {
            // The last column takes the rest of the width and is never measured.
            if (cell.Column + 1 >= table->ColumnCount) continue;  // the last column takes the rest
            std::optional<double>& column = columns[cell.Column];
            const std::optional<double> width = text.Cell(cell.Children);
            // The cell's padding of 8 on either side, its border, and a pixel to spare.
            column =
                width && column ? std::optional(std::max(*column, std::ceil(*width) + 8 + 8 + 1 + 1)) : std::nullopt;
        }
    }
    return widths;
}

}  // namespace

HelpPageDocument BuildHelpPageDocument(const std::vector<HelpControl>& controls, const QString& codeFontFamily,
                                       const HelpBrushLookup& brush, QObject* parent) {
    HelpPageDocument page;
    page.Document = NewPageDocument(parent);
    // Widths are measured with the document's own default font before anything is written.
    const TableColumnWidths columnWidths = MeasureTableColumns(controls, page.Document->defaultFont(), codeFontFamily);
    // One edit: the document tells its layout of the change once, at the end.
    QTextCursor edit(page.Document);
    edit.beginEditBlock();
    DocumentWriter writer(page, codeFontFamily, brush, columnWidths);
    // The top-level column spaces its blocks 10 apart.
    writer.WriteColumn(controls, 10, 0);
    edit.endEditBlock();
    return page;
}

}  // namespace ZavikBasic::Ide
