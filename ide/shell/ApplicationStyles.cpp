/*
 * Turns the theme brushes and chosen fonts into Qt's look. Font families are picked from
 * preference lists of installed fonts, brush colours are mapped onto QPalette roles, and a style
 * sheet template is filled by replacing each placeholder with an rgba colour or a family name. The
 * palette and sheet builders only read the brushes passed in, so App calls them again after every
 * recolouring to bring the widgets up to date. The fonts are resolved once and then passed to the
 * sheet builder.
 */
#include "ApplicationStyles.h"

#include <QFontDatabase>
#include <QRegularExpression>

namespace ZavikBasic::Ide {

namespace {

// Placeholders: {Key} is the brush's colour, {Key@A} the same colour at alpha A (0-255),
// {WindowFont}, {EditorFont}, {OutputFont} the resolved families.
const char* const StyleSheetTemplate = R"QSS(
QMainWindow, QDialog { background: {WindowBackgroundBrush}; color: {WindowForegroundBrush}; }
QToolTip { background: {ButtonFaceBrush}; color: {WindowForegroundBrush}; border: 1px solid {ButtonShadowBrush}; padding: 3px 6px; }

QMenuBar { background: {ButtonFaceBrush}; color: {WindowForegroundBrush}; border-bottom: 1px solid {ButtonShadowBrush@90}; padding: 1px 2px; }
QMenuBar::item { background: transparent; padding: 4px 10px; border-radius: 4px; }
QMenuBar::item:selected, QMenuBar::item:pressed { background: {TabHoverBackgroundBrush}; }
QMenu { background: {ButtonFaceBrush}; color: {WindowForegroundBrush}; border: 1px solid {ButtonShadowBrush}; padding: 4px; }
QMenu::item { padding: 5px 28px 5px 8px; border-radius: 4px; }
QMenu::item:selected { background: {TabHoverBackgroundBrush}; }
QMenu::item:disabled { color: {WindowForegroundBrush@110}; }
QMenu::icon { padding-left: 6px; }
QMenu::separator { height: 1px; background: {ButtonShadowBrush@140}; margin: 4px 8px; }

QPushButton { background: {ControlBackgroundBrush}; color: {ControlForegroundBrush}; border: 1px solid {ButtonShadowBrush}; border-radius: 4px; padding: 4px 12px; }
QPushButton:hover { background: {TabHoverBackgroundBrush}; }
QPushButton:pressed { background: {TabActiveBackgroundBrush}; }
QPushButton:disabled { color: {ControlForegroundBrush@115}; }

QListWidget { background: {WindowBackgroundBrush}; color: {WindowForegroundBrush}; border: none; outline: none; }
QListWidget[class~="funcs-list"] { font-size: 11px; }
QListWidget[class~="funcs-list"]::item { padding: 2px 6px; margin: 1px 0px; border-radius: 3px; }
QListWidget::item:hover { background: {TabHoverBackgroundBrush@110}; }
QListWidget::item:selected { background: {TabActiveBackgroundBrush}; color: {WindowForegroundBrush}; }

QFrame[class~="shell-panel"] { background: {ButtonFaceBrush}; border: 1px solid {ButtonShadowBrush}; margin: 0px; }

QPlainTextEdit, QLineEdit { background: {WindowBackgroundBrush}; color: {WindowForegroundBrush}; border: 1px solid {ButtonShadowBrush}; border-radius: 4px; selection-background-color: {SelectionBorderBrush}; selection-color: {CompletionSelectedForegroundBrush}; }
QPlainTextEdit[class~="code-editor"] { background: {EditorBackgroundBrush}; color: {EditorForegroundBrush}; border: none; border-radius: 0px; padding: 4px; font-family: "{EditorFont}"; font-size: 14px; selection-background-color: {SelectionBackgroundBrush}; selection-color: {SelectionForegroundBrush}; }
QPlainTextEdit[class~="output-pane"] { background: {OutputBackgroundBrush}; color: {OutputForegroundBrush}; border: none; border-radius: 0px; padding: 0px; font-family: "{OutputFont}"; font-size: 13px; selection-background-color: {SelectionBackgroundBrush}; selection-color: {SelectionForegroundBrush}; }

QScrollArea { background: {WindowBackgroundBrush}; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px; }
QScrollBar::handle { background: {ButtonShadowBrush@170}; border-radius: 4px; margin: 2px; }
QScrollBar::handle:hover { background: {ButtonShadowBrush}; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

#ToolbarBand { background: {ButtonFaceBrush}; border: none; border-top: 1px solid {ButtonFaceBrush}; border-bottom: 1px solid {ButtonFaceBrush}; }
QToolButton[class~="toolbar-button"] { background: transparent; border: 1px solid transparent; border-radius: 2px; padding: 4px 10px; color: {ControlForegroundBrush}; }
QToolButton[class~="toolbar-button"]:hover { background: {TabHoverBackgroundBrush}; border-color: transparent; }
QToolButton[class~="toolbar-button"]:pressed { background: {TabActiveBackgroundBrush}; border-color: transparent; }
QToolButton[class~="toolbar-button"][class~="icon-only"] { padding: 4px 6px; }
/* A tool button lays its icon and text out from the left: these paddings centre the labels of the fixed-width Debug and Stop segments. */
QToolButton#DebugProgramButton { padding: 4px 10px 4px 8px; }
QToolButton#StopProgramButton { padding: 4px 10px 4px 14px; }
QFrame[class~="toolbar-segment-bar"] { background: {ControlBackgroundBrush}; border: 1px solid {ButtonShadowBrush}; border-radius: 5px; }
QToolButton[class~="bar-segment"] { background: {ControlBackgroundBrush}; border: 1px solid transparent; border-radius: 0px; margin: 0px; }
QToolButton[class~="bar-segment"][class~="first"] { border-top-left-radius: 4px; border-bottom-left-radius: 4px; }
QToolButton[class~="bar-segment"][class~="last"] { border-top-right-radius: 4px; border-bottom-right-radius: 4px; }
QToolButton[class~="bar-segment"]:hover { background: {TabHoverBackgroundBrush}; border-color: {ButtonShadowBrush}; }
QToolButton[class~="bar-segment"]:pressed { background: {TabActiveBackgroundBrush}; border-color: {ButtonShadowBrush}; }
QToolButton[class~="bar-segment"]:disabled { color: {ControlForegroundBrush@115}; }
QFrame[class~="toolbar-segment-divider"] { background: {ButtonShadowBrush}; border: none; border-left: 1px solid {ButtonFaceBrush}; min-width: 2px; max-width: 2px; }
QToolButton[class~="check-button"] { color: {CheckAccentBrush}; }
QToolButton[class~="check-button"]:disabled { color: {CheckAccentBrush@115}; }
QToolButton[class~="run-button"] { color: {RunAccentBrush}; }
QToolButton[class~="run-button"]:disabled { color: {RunAccentBrush@115}; }
QToolButton[class~="run-stop-segment"], QToolButton[class~="run-stop-segment"]:hover, QToolButton[class~="run-stop-segment"]:pressed, QToolButton[class~="run-stop-segment"]:disabled { background: #8F001D; color: #FFFFFF; border-color: #8F001D; }

QPushButton[class~="tab-close-button"] { min-width: 18px; max-width: 18px; min-height: 18px; max-height: 18px; padding: 0px; margin: 0px 0px 0px 4px; background: transparent; border: none; font-size: 12px; }
QPushButton[class~="tab-close-button"]:hover { background: {TabHoverBackgroundBrush}; }
QPushButton[class~="panel-toggle-button"] { min-width: 20px; max-width: 20px; min-height: 20px; max-height: 20px; padding: 0px; margin: 0px; background: transparent; border: none; border-radius: 3px; font-size: 12px; color: {ControlForegroundBrush}; }
QPushButton[class~="panel-toggle-button"]:hover { background: {TabHoverBackgroundBrush}; }
QPushButton[class~="toolbar-icon"] { min-width: 28px; min-height: 24px; max-height: 24px; padding: 0px 6px; background: transparent; border: 1px solid transparent; border-radius: 4px; }
QPushButton[class~="toolbar-icon"]:hover { background: {TabHoverBackgroundBrush}; border-color: {ButtonShadowBrush@120}; }
QPushButton[class~="toolbar-icon"]:pressed { background: {TabActiveBackgroundBrush}; }

QTabWidget[class~="shell-tabs"]::pane { border: none; background: {ButtonFaceBrush}; margin: 0px; padding: 0px; }
QTabWidget[class~="shell-tabs"]::tab-bar { left: 0px; }
QTabWidget#EditorTabControl::pane { background: {EditorBackgroundBrush}; }
QTabWidget[class~="shell-tabs"] > QTabBar { background: {ButtonFaceBrush}; qproperty-drawBase: 0; }
QTabWidget[class~="shell-tabs"] > QTabBar::tab { background: transparent; color: {WindowForegroundBrush}; border: none; padding: 4px 6px; margin: 2px 1px 2px 0px; border-radius: 4px; }
QTabWidget[class~="shell-tabs"] > QTabBar::tab:hover { background: {TabHoverBackgroundBrush}; }
QTabWidget[class~="shell-tabs"] > QTabBar::tab:selected { background: {TabSelectedBackgroundBrush}; }

QSplitter::handle, #MessagesGridSplitter { background: {WindowBackgroundBrush}; }
#StatusBar { background: {ButtonFaceBrush}; border: 1px solid {ButtonShadowBrush}; border-bottom: none; }
#StatusBar QLabel { color: {WindowForegroundBrush}; }
QFrame[class~="status-separator"] { border: none; border-left: 1px solid {ButtonShadowBrush}; background: transparent; }
#AssistantTranscriptScrollViewer, #AssistantTranscriptPanel { background: {WindowBackgroundBrush}; }
)QSS";

// Writes the alpha as its 0-255 integer, the same range as the template's @A suffix. For example,
// a brush at @90 gives "rgba(r, g, b, 90)".
QString Css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

}  // namespace

// Walks the candidates in preference order and returns the first installed one.
QString ResolveFontFamily(const QStringList& families, QFont::StyleHint hint) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        // The match ignores case and edge spaces, and the name returned is the trimmed candidate
        // as written, not the installed casing.
        if (installed.contains(family.trimmed(), Qt::CaseInsensitive)) return family.trimmed();
    }
    // When no candidate is installed, monospace and typewriter hints fall back to the system fixed
    // font, and every other hint falls back to the general font.
    const auto fallback =
        hint == QFont::Monospace || hint == QFont::TypeWriter ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont;
    return QFontDatabase::systemFont(fallback).family();
}

ApplicationFonts ResolveApplicationFonts() {
    const auto list = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(',')); };
    // The three results fill the struct's members in declaration order, so these lists must stay
    // in the order window, editor, output.
    return {ResolveFontFamily(list("Tahoma,Segoe UI,Arial"), QFont::SansSerif),
            ResolveFontFamily(list("Consolas,Courier New"), QFont::Monospace),
            ResolveFontFamily(list("Cascadia Mono,Consolas,Courier New"), QFont::Monospace)};
}

// Reads the brushes by key and maps them onto palette roles. The light flag changes only the
// accent, the Light role and the shadow's alpha.
QPalette BuildThemePalette(bool light, const ThemeBrushes& b) {
    QPalette p;
    const QColor window = b.Color(QStringLiteral("WindowBackgroundBrush"));
    const QColor text = b.Color(QStringLiteral("WindowForegroundBrush"));
    const QColor face = b.Color(QStringLiteral("ButtonFaceBrush"));
    const QColor shadow = b.Color(QStringLiteral("ButtonShadowBrush"));
    // The light variant's accent is the layout's #7287FD; the dark flavours use their own.
    const QColor accent = light ? QColor(0x72, 0x87, 0xFD) : b.Color(QStringLiteral("SelectionBorderBrush"));
    // Disabled text is the window foreground at alpha 115, the same alpha the sheet uses for
    // disabled controls.
    QColor disabledText = text;
    disabledText.setAlpha(115);

    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    // Base, the background of text-entry widgets, takes the output pane's colour rather than the
    // window's.
    p.setColor(QPalette::Base, b.Color(QStringLiteral("OutputBackgroundBrush")));
    p.setColor(QPalette::AlternateBase, face);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, b.Color(QStringLiteral("ControlBackgroundBrush")));
    p.setColor(QPalette::ButtonText, b.Color(QStringLiteral("ControlForegroundBrush")));
    p.setColor(QPalette::ToolTipBase, face);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, b.Color(QStringLiteral("CompletionSelectedForegroundBrush")));
    p.setColor(QPalette::Link, b.Color(QStringLiteral("SystemFunctionForegroundBrush")));
    // Light uses pure white in the light variant; dark flavours derive it from the shadow, 130
    // percent lighter.
    p.setColor(QPalette::Light, light ? QColor(Qt::white) : shadow.lighter(130));
    p.setColor(QPalette::Midlight, shadow.lighter(115));
    p.setColor(QPalette::Mid, shadow);
    // Dark is the button face darkened by 140, so it follows the face colour of each flavour.
    p.setColor(QPalette::Dark, face.darker(140));
    // The Shadow role is black, at alpha 60 when light and 120 when dark.
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, light ? 60 : 120));
    // Only these three text roles get a disabled colour; the other disabled roles keep what
    // QPalette starts with.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    return p;
}

QString BuildApplicationStyleSheet(const ThemeBrushes& brushes, const ApplicationFonts& fonts) {
    // Matches {Name} or {Name@digits}: capture 1 is the key and capture 2 the optional alpha.
    // Being static, it is compiled once for all calls.
    static const QRegularExpression placeholder(QStringLiteral(R"(\{(\w+)(?:@(\d+))?\})"));
    const QString source = QString::fromLatin1(StyleSheetTemplate);
    QString result;
    // Extra room is reserved because each rgba(...) replacement is usually longer than the
    // placeholder it replaces.
    result.reserve(source.size() + 2048);
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the literal template text between the previous match and this one unchanged.
        result += QStringView(source).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1);
        // The three font names are checked first; every other name is looked up as a brush key.
        if (name == QLatin1String("WindowFont")) {
            result += fonts.Window;
        } else if (name == QLatin1String("EditorFont")) {
            result += fonts.Editor;
        } else if (name == QLatin1String("OutputFont")) {
            result += fonts.Output;
        } else {
            QColor color = brushes.Color(name);
            // An @A suffix replaces the brush's own alpha. For example, {ButtonShadowBrush@140}
            // gives that colour with alpha 140.
            if (match.hasCaptured(2)) color.setAlpha(match.captured(2).toInt());
            result += Css(color);
        }
    }
    // Appends the text after the last placeholder; with no placeholders this is the whole
    // template.
    result += QStringView(source).mid(last);
    return result;
}

}  // namespace ZavikBasic::Ide
