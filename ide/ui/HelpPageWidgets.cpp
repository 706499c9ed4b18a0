/*
 * Turns the controls of a help page's render model into Qt widgets, coloured by theme brushes that
 * are looked up through MainWindow, each with a fixed fallback. AddHelpControls walks a list of
 * controls and CreateWidget picks a builder by kind. Lists, list items, table cells and columns
 * call AddHelpControls again for their children, so the nesting of widgets follows the model's
 * tree. A run of words, links and inline code becomes one rich-text label; each link's anchor is
 * an index into a captured list of targets, and a click hands that target to the link action.
 * HelpBox paints the backgrounds and lines of headings, rules, code blocks and table cells.
 */
#include "HelpPageWidgets.h"

#include "MainWindow.h"
#include "MaterialIcon.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace ZavikBasic::Ide {

namespace {

// Looks the key up through MainWindow on every call and falls back to the given ARGB value.
QColor Brush(const char* key, QRgb fallback) {
    return MainWindow::GetThemeBrush(QString::fromLatin1(key), QColor::fromRgba(fallback));
}
QColor BorderBrush() { return Brush("ButtonShadowBrush", 0xFF808080); }
QColor FaceBrush() { return Brush("ButtonFaceBrush", 0xFFD3D3D3); }
QColor LinkBrush() { return Brush("SystemFunctionForegroundBrush", 0xFF0000FF); }

// Gives the colour as #rrggbb for the inline style attributes, so any alpha is dropped.
QString Css(const QColor& color) { return color.name(QColor::HexRgb); }

// Rounds each side of the model's fractional thickness to whole pixels, e.g. a Left of 2.6 gives
// 3.
QMargins Margins(const HelpThickness& t) {
    return QMargins(qRound(t.Left), qRound(t.Top), qRound(t.Right), qRound(t.Bottom));
}

QString CodeFontFamily() { return MainWindow::GetConfiguredEditorFontFamily(); }

QFont CodeFont() {
    QFont font(CodeFontFamily());
    font.setStyleHint(QFont::Monospace);  // a family that is not installed falls back to a fixed one
    // A fixed 13 pixels, which matches the font-size:13px of inline code spans in rich rows.
    font.setPixelSize(13);
    return font;
}

// Starts from the widget's own font, so the family follows the application, then applies the
// control's size and style. A Weight of 0 means unset and becomes 400, the normal weight.
QFont TextFont(const QWidget* widget, const HelpControl& c) {
    QFont font = widget->font();
    font.setPixelSize(qRound(c.FontSize));
    font.setWeight(QFont::Weight(c.Weight == 0 ? 400 : c.Weight));
    font.setItalic(c.Italic);
    font.setUnderline(c.Underline);
    return font;
}

Qt::Alignment TextAlignment(bool centered) { return (centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop; }

QLabel* CreateTextLabel(const HelpControl& c) {
    auto* label = new QLabel;
    // Plain text format, so any markup characters in the control's text show exactly as written.
    label->setTextFormat(Qt::PlainText);
    label->setText(c.Text);
    label->setFont(TextFont(label, c));
    label->setWordWrap(true);
    label->setAlignment(TextAlignment(c.Centered));
    label->setContentsMargins(Margins(c.Margin));
    return label;
}

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// Builds inline CSS for a piece's weight, italic and underline. Weights 0 and 400 are left out as
// the default, and an empty result lets the caller write the text without a span.
QString SpanStyle(const HelpControl& c) {
    QString style;
    if (c.Weight != 0 && c.Weight != 400) style += QStringLiteral("font-weight:%1;").arg(c.Weight);
    if (c.Italic) style += QStringLiteral("font-style:italic;");
    if (c.Underline) style += QStringLiteral("text-decoration:underline;");
    return style;
}

// A wrapping row of words, links and inline code as one rich-text label: one text layout
// instead of a control per word.
QLabel* CreateRichRow(const std::vector<HelpControl>& pieces, const HelpControl& row, const HelpLinkAction& link) {
    // Each link's href is its position in targets, e.g. the third link gets href "2". The handlers
    // below turn that index back into the target, so links must be appended in the same order as
    // their targets.
    QString html;
    QStringList targets;
    const QColor linkColor = LinkBrush();
    for (const HelpControl& piece : pieces) {
        switch (piece.Kind) {
        case HelpControlKind::Link:
            html += QStringLiteral("<a href=\"%1\" style=\"color:%2;%3\">%4</a>")
                        .arg(targets.size())
                        .arg(Css(linkColor), SpanStyle(piece), Escaped(piece.Text));
            targets << piece.Target;
            break;
        case HelpControlKind::InlineCode:
            // Spaces become &nbsp; so the code keeps its spacing and never wraps inside the span.
            // The extra &nbsp; on each side sets the code off against its background.
            html += QStringLiteral("<span style=\"font-family:'%1'; font-size:13px; background-color:%2;\">&nbsp;%3&nbsp;</span>")
                        .arg(CodeFontFamily(), Css(FaceBrush()),
                             Escaped(piece.Text).replace(u' ', QStringLiteral("&nbsp;")));
            break;
        default: {
            const QString style = SpanStyle(piece);
            html += style.isEmpty() ? Escaped(piece.Text)
                                    : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, Escaped(piece.Text));
            break;
        }
        }
    }
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    QFont font = label->font();
    // A fixed 14-pixel size for the whole row; the pieces differ only by the span styles above.
    font.setPixelSize(14);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(TextAlignment(row.Centered));
    label->setContentsMargins(Margins(row.Margin));
    // Rows without links get no handlers and keep their default interaction flags.
    if (!targets.isEmpty()) {
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        QObject::connect(label, &QLabel::linkActivated, label, [targets, link](const QString& index) {
            // The anchor is parsed back to an index and range-checked. The link action may be
            // empty, and only then is it skipped.
            const qsizetype i = index.toLongLong();
            if (link && i >= 0 && i < targets.size()) link(targets[i]);
        });
        // The target shows as the link's tool tip.
        QObject::connect(label, &QLabel::linkHovered, label, [label, targets](const QString& index) {
            const qsizetype i = index.toLongLong();
            label->setToolTip(i >= 0 && i < targets.size() ? targets[i] : QString());
        });
    }
    return label;
}

QWidget* CreateHeadingBand(const HelpControl& c) {
    // The band's margin stays unpainted around the background. The layout's contents margin
    // repeats that margin and adds 12 by 7 pixels of padding, so the text sits inside the painted
    // area. The label's copy has its margin cleared so the margin is not applied twice.
    auto* band = new HelpBox(Brush("HelpHeadingBackgroundBrush", 0xFFD3D3D3), BorderBrush(), QMargins(0, 1, 0, 1),
                             Margins(c.Margin));
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(Margins(c.Margin) + QMargins(12, 7, 12, 7));
    HelpControl text = c;
    text.Margin = {};
    QLabel* label = CreateTextLabel(text);
    QPalette palette = label->palette();
    // WindowText is the palette role a QLabel draws its text with, so this sets the heading's text
    // colour.
    palette.setColor(QPalette::WindowText, Brush("HelpHeadingForegroundBrush", 0xFF000000));
    label->setPalette(palette);
    layout->addWidget(label);
    return band;
}

QWidget* CreateRule(const HelpControl& c) {
    // The border colour is invalid, so HelpBox only fills. A fixed height of 1 plus the vertical
    // margins leaves exactly one painted pixel, e.g. margins of 6 and 6 give a height of 13.
    auto* rule = new HelpBox(BorderBrush(), QColor(), QMargins(), Margins(c.Margin));
    rule->setFixedHeight(1 + qRound(c.Margin.Top + c.Margin.Bottom));
    return rule;
}

QWidget* CreateCodeBlock(const HelpControl& c) {
    auto* box = new HelpBox(FaceBrush(), BorderBrush(), QMargins(1, 1, 1, 1), Margins(c.Margin));
    auto* grid = new QGridLayout(box);
    // The inner margin of 11, 9, 5, 9 pixels pads the code inside the one-pixel border. Column 0
    // stretches for the code, and the button keeps its own size in column 1.
    grid->setContentsMargins(Margins(c.Margin) + QMargins(11, 9, 5, 9));
    grid->setSpacing(0);
    auto* code = new QLabel;
    code->setObjectName(QStringLiteral("HelpCodeText"));
    code->setTextFormat(Qt::RichText);
    // The shown text comes from the coloured runs, but the copied text below comes from c.Text.
    code->setText(HelpCodeHtml(c.Runs));
    code->setFont(CodeFont());
    code->setWordWrap(true);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(code, 0, 0);

    auto* copy = new QPushButton;
    copy->setObjectName(QStringLiteral("HelpCopyCodeButton"));
    copy->setProperty("class", QStringList{QStringLiteral("toolbar-icon")});
    copy->setIcon(ButtonForegroundIcon(QStringLiteral("ContentCopy"), copy));
    copy->setIconSize(QSize(16, 16));
    copy->setToolTip(QStringLiteral("Copy code"));
    copy->setCursor(Qt::PointingHandCursor);
    // Carriage returns are stripped so the clipboard gets plain newlines. The lambda captures the
    // text by value, so the button keeps no reference to the control.
    const QString text = QString(c.Text).remove(u'\r');
    QObject::connect(copy, &QPushButton::clicked, copy, [text] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    });
    // Beside the code rather than over its first line, so no code hides under it.
    grid->addWidget(copy, 0, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    return box;
}

// An image scaled down to the width it gets, never above its own size.
class HelpImageLabel : public QWidget {
public:
    // Works out the drawn size once. When both dimensions are given they are used as they are;
    // when one is given the other keeps the aspect ratio; when none is given the pixmap's own size
    // is used. A width above the natural width then scales both down, e.g. natural 400x200 with
    // Width 800 gives 800x400 and then 400x200. The result is at least 1x1.
    HelpImageLabel(QPixmap pixmap, std::optional<double> width, std::optional<double> height, QMargins margin)
        : m_pixmap(std::move(pixmap)), m_margin(margin) {
        const QSizeF natural = m_pixmap.deviceIndependentSize();
        QSizeF size = natural;
        if (width && height) {
            size = QSizeF(*width, *height);
        } else if (width) {
            size = QSizeF(*width, natural.height() * *width / natural.width());
        } else if (height) {
            size = QSizeF(natural.width() * *height / natural.height(), *height);
        }
        if (size.width() > natural.width()) size *= natural.width() / size.width();  // at most its pixel width
        m_size = size.toSize().expandedTo(QSize(1, 1));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        // Height-for-width lets layouts give the image less height when it gets less width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return m_size.grownBy(m_margin); }
    QSize minimumSizeHint() const override { return QSize(1, 1).grownBy(m_margin); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // The inner width is capped at the chosen size, so a wider column never enlarges the
        // image. For a 200x100 image with no margin, w=150 gives 75 and w=300 gives 100. When the
        // margins take all of w, one pixel of width is assumed.
        const int inner = std::min(m_size.width(), w - m_margin.left() - m_margin.right());
        return qRound(double(m_size.height()) * std::max(inner, 1) / m_size.width()) + m_margin.top() + m_margin.bottom();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect area = rect().marginsRemoved(m_margin);
        // Fits the chosen size into the area without exceeding that size, keeps the aspect ratio,
        // and draws from the area's top left.
        const QSize shown = m_size.scaled(area.size().boundedTo(m_size), Qt::KeepAspectRatio);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(area.topLeft(), shown), m_pixmap);
    }

private:
    QPixmap m_pixmap;
    QMargins m_margin;
    QSize m_size;
};

QWidget* CreateImage(const HelpControl& c) {
    QPixmap pixmap;
    // A path that fails to load gives null, and AddHelpControls skips null widgets, so nothing
    // takes the image's place.
    if (!pixmap.load(c.ImagePath) || pixmap.isNull()) return nullptr;  // left out without a message
    return new HelpImageLabel(std::move(pixmap), c.Width, c.Height, Margins(c.Margin));
}

// A stack of controls with no margins of its own; the given spacing goes between the children.
QWidget* CreateColumn(const std::vector<HelpControl>& controls, int spacing, const HelpLinkAction& link) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    AddHelpControls(controls, layout, link);
    return column;
}

QWidget* CreateListItem(const HelpControl& c, const HelpLinkAction& link) {
    auto* item = new QWidget;
    auto* grid = new QGridLayout(item);
    grid->setContentsMargins(Margins(c.Margin));
    grid->setSpacing(0);
    auto* marker = new QLabel(c.Marker);
    QFont font = marker->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    marker->setFont(font);
    marker->setContentsMargins(0, 0, 8, 0);
    // The marker is aligned to the top so it stays beside the first line of an item that wraps.
    // The children fill the stretching column 1 with 4 pixels between them.
    grid->addWidget(marker, 0, 0, Qt::AlignTop);
    grid->addWidget(CreateColumn(c.Children, 4, link), 0, 1);
    grid->setColumnStretch(1, 1);
    return item;
}

QWidget* CreateList(const HelpControl& c, const HelpLinkAction& link) {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(Margins(c.Margin));
    layout->setSpacing(0);
    // The children are built through AddHelpControls, which lets an item hold further lists.
    AddHelpControls(c.Children, layout, link);
    return list;
}

QWidget* CreateTable(const HelpControl& c, const HelpLinkAction& link) {
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(Margins(c.Margin));
    grid->setSpacing(0);
    const QColor border = BorderBrush();
    for (const HelpControl& cell : c.Children) {
        // Each cell draws its right and bottom edge, the first row and column also the
        // outer ones: one line between neighbours.
        const QMargins lines(cell.Column == 0 ? 1 : 0, cell.Row == 0 ? 1 : 0, 1, 1);
        // Header cells get the face brush, the others a transparent background. The cell's own
        // margin is zero, so its lines sit on its edges.
        auto* box = new HelpBox(cell.IsHeader ? FaceBrush() : QColor(Qt::transparent), border, lines, QMargins());
        auto* layout = new QVBoxLayout(box);
        // Padding of 8 by 6 pixels plus the line widths, so the cell's content never covers a
        // line.
        layout->setContentsMargins(QMargins(8, 6, 8, 6) + lines);
        layout->setSpacing(4);
        AddHelpControls(cell.Children, layout, link);
        if (cell.Children.empty()) layout->addStretch(1);
        grid->addWidget(box, cell.Row, cell.Column);
    }
    // Empty places of shorter rows still get their lines.
    for (int r = 0; r < c.RowCount; ++r) {
        for (int col = 0; col < c.ColumnCount; ++col) {
            // Places already filled by a cell are skipped. Each remaining place gets a bare box
            // with the same edge rule, e.g. an empty place at row 2, column 0 gets lines (1, 0, 1,
            // 1).
            if (grid->itemAtPosition(r, col)) continue;
            grid->addWidget(new HelpBox(Qt::transparent, border, QMargins(col == 0 ? 1 : 0, r == 0 ? 1 : 0, 1, 1),
                                        QMargins()),
                            r, col);
        }
    }
    // Only the last column stretches, so extra width goes there and the earlier columns keep their
    // content width.
    grid->setColumnStretch(c.ColumnCount - 1, 1);
    return table;
}

QWidget* CreateWidget(const HelpControl& c, const HelpLinkAction& link) {
    // A lone link or lone inline code becomes a one-piece rich row that carries the control's
    // margin and centring. A kind not listed here gives null, which the caller skips.
    switch (c.Kind) {
    case HelpControlKind::TextBlock:
        return CreateTextLabel(c);
    case HelpControlKind::HeadingBand:
        return CreateHeadingBand(c);
    case HelpControlKind::Rule:
        return CreateRule(c);
    case HelpControlKind::Image:
        return CreateImage(c);
    case HelpControlKind::CodeBlock:
        return CreateCodeBlock(c);
    case HelpControlKind::Link:
    case HelpControlKind::InlineCode: {
        HelpControl row;
        row.Margin = c.Margin;
        row.Centered = c.Centered;
        HelpControl piece = c;
        return CreateRichRow({piece}, row, link);
    }
    case HelpControlKind::InlineRow:
        return CreateRichRow(c.Children, c, link);
    case HelpControlKind::List:
        return CreateList(c, link);
    case HelpControlKind::ListItem:
        return CreateListItem(c, link);
    case HelpControlKind::Table:
        return CreateTable(c, link);
    case HelpControlKind::TableCell:
        return CreateColumn(c.Children, 4, link);
    }
    return nullptr;
}

}  // namespace

HelpBox::HelpBox(QColor background, QColor border, QMargins lines, QMargins margin, int radius, QWidget* parent)
    : QWidget(parent), m_background(background), m_border(border), m_lines(lines), m_margin(margin), m_radius(radius) {}

// Fills the background only when its alpha is above zero, then fills each side whose line width is
// non-zero with the border colour, inside the margin. QRect::right() and bottom() are one less
// than left plus width, hence the +1: for a 100-pixel-wide area at x=0 and a right line of 1, the
// line is drawn at x=99.
void HelpBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect().marginsRemoved(m_margin);
    if (m_background.alpha() > 0) painter.fillRect(area, m_background);
    if (!m_border.isValid()) return;
    if (m_lines.left()) painter.fillRect(QRect(area.left(), area.top(), m_lines.left(), area.height()), m_border);
    if (m_lines.top()) painter.fillRect(QRect(area.left(), area.top(), area.width(), m_lines.top()), m_border);
    if (m_lines.right()) {
        painter.fillRect(QRect(area.right() + 1 - m_lines.right(), area.top(), m_lines.right(), area.height()), m_border);
    }
    if (m_lines.bottom()) {
        painter.fillRect(QRect(area.left(), area.bottom() + 1 - m_lines.bottom(), area.width(), m_lines.bottom()), m_border);
    }
}

void AddHelpControls(const std::vector<HelpControl>& controls, QBoxLayout* layout, const HelpLinkAction& link) {
    for (const HelpControl& control : controls) {
        QWidget* widget = CreateWidget(control, link);
        if (!widget) continue;
        // Text stretches and aligns itself; images and centred tables keep their own width.
        const bool ownWidth = control.Kind == HelpControlKind::Image ||
                              (control.Centered && control.Kind == HelpControlKind::Table);
        // An empty alignment lets the widget span the layout's width. A set alignment makes the
        // layout keep the widget at its size hint, on the left or centred.
        const Qt::Alignment alignment = !ownWidth ? Qt::Alignment() : control.Centered ? Qt::AlignHCenter : Qt::AlignLeft;
        layout->addWidget(widget, 0, alignment);
    }
}

QString HelpCodeHtml(const std::vector<HelpCodeRun>& runs) {
    struct KindStyle {
        const char* key;
        QRgb fallback;
    };
    // The eight brushes are indexed by the run's HelpSyntaxKind value, so their order has to
    // follow that enum's order. They are looked up once per call rather than once per run.
    static const KindStyle styles[] = {
        {"EditorForegroundBrush", 0xFF000000},          {"CommentForegroundBrush", 0xFF008000},
        {"KeywordForegroundBrush", 0xFF000000},         {"StringForegroundBrush", 0xFFA52A2A},
        {"NumberForegroundBrush", 0xFF800000},          {"BooleanForegroundBrush", 0xFF800080},
        {"SystemFunctionForegroundBrush", 0xFF0000FF},  {"RuntimeConstantForegroundBrush", 0xFFB8860B},
    };
    QString colors[8];
    for (int i = 0; i < 8; ++i) colors[i] = Css(Brush(styles[i].key, styles[i].fallback));
    // pre-wrap keeps indentation and runs of spaces, yet still wraps long lines.
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap;\">");
    for (const HelpCodeRun& run : runs) {
        // A run that is only a newline becomes a line break. Every other run becomes one styled
        // span, with comments in italic and keywords in bold.
        if (run.Text == u"\n") {
            html += QStringLiteral("<br/>");
            continue;
        }
        const int kind = static_cast<int>(run.Kind);
        QString style = QStringLiteral("color:") + colors[kind] + u';';
        if (run.Kind == HelpSyntaxKind::Comment) style += QStringLiteral("font-style:italic;");
        if (run.Kind == HelpSyntaxKind::Keyword) style += QStringLiteral("font-weight:700;");
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, Escaped(run.Text));
    }
    return html + QStringLiteral("</div>");
}

}  // namespace ZavikBasic::Ide
