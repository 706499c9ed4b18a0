/*
 * Shows a frameless list over the editor's window that narrows a fixed set of completion items to
 * those starting with the word typed since the start offset, with a footer that describes the
 * selected entry. The constructor connects row changes to the footer, double-clicks to Commit, and
 * every caret move in the editor to Refilter. Refilter rebuilds m_shown, which holds pointers into
 * m_items, then fills the list and calls Reposition to size and place the popup. The caller
 * forwards keys through HandleKey. Close runs at most once, since m_isClosed guards it: it
 * detaches from the editor, invokes Closed and schedules deletion; Commit sets the same flag
 * around its edit so the caret move does not refilter.
 */
#include "CompletionPopup.h"

#include "CodeEditor.h"
#include "MainWindow.h"
#include "ide/editor/EditorText.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace ZavikBasic::Ide {

namespace {

// Caps the list's height in rows. It also sets when a scroll bar's width is reserved and the Page
// Up/Down step.
constexpr int VisibleRows = 10;
// Vertical item padding in pixels. The stylesheet and Reposition's row-height floor both use it,
// so the two stay in step.
constexpr int RowPadding = 3;

// Opaque colours are written as #rrggbb and translucent ones as #aarrggbb, so the stylesheet keeps
// any alpha.
QString Css(const QColor& color) { return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb); }

// Two parts of the text colour to one of the background: muted, yet it still reads on the
// light flavours' pale backgrounds.
QColor Mix(const QColor& text, const QColor& background) {
    // For each channel: text 76 and background 230 give (152 + 230) / 3 = 127.
    return QColor((2 * text.red() + background.red()) / 3, (2 * text.green() + background.green()) / 3,
                  (2 * text.blue() + background.blue()) / 3);
}

// The description row's own band: the background moved a quarter of the way to the
// border colour, so the row reads as a footer and not as one more entry.
QColor Tint(const QColor& background, const QColor& border) {
    // For each channel: background 230 and border 172 give (690 + 172) / 4 = 215, because the
    // division truncates.
    return QColor((3 * background.red() + border.red()) / 4, (3 * background.green() + border.green()) / 4,
                  (3 * background.blue() + border.blue()) / 4);
}

}  // namespace

// m_shown points into m_items, so m_items must not be resized or reassigned after construction.
CompletionPopup::CompletionPopup(CodeEditor* editor, qsizetype startOffset, std::vector<CompletionItem> items)
    // A child of the window, not of the editor, so that it may reach over the panes below.
    : QFrame(editor->window()), m_editor(editor), m_startOffset(startOffset), m_items(std::move(items)),
      m_list(new QListWidget(this)), m_description(new QLabel(this)) {
    setObjectName(QStringLiteral("CompletionPopup"));
    setProperty("class", QStringList{QStringLiteral("completion-popup")});
    // The frame takes no focus either, so showing it never moves focus away from the editor, which
    // would close the popup through the FocusOut filter.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    // The 1px margins leave room for the 1px border the stylesheet draws around #CompletionPopup.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_list->setObjectName(QStringLiteral("CompletionList"));
    m_list->setFocusPolicy(Qt::NoFocus);  // typing stays in the editor
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With uniform sizes, the hint for row 0 stands for every row, which Reposition relies on.
    m_list->setUniformItemSizes(true);
    m_list->setFont(editor->font());
    m_description->setObjectName(QStringLiteral("CompletionDescription"));
    m_description->setContentsMargins(6, 3, 6, 4);
    layout->addWidget(m_list);
    layout->addWidget(m_description);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Commit(); });
    // Typing, deleting and caret movement all arrive here, so the list follows the word without
    // any call from the editor.
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { Refilter(); });
    // Watched for FocusOut and Hide, which close the list (see eventFilter).
    editor->installEventFilter(this);
    // An editor that goes away takes the list with it.
    connect(editor, &QObject::destroyed, this, [this] {
        // Sets the flag without going through Close, so m_editor is not touched while it is
        // destroyed and Closed is not invoked. Refilter and HandleKey then return early.
        m_isClosed = true;
        deleteLater();
    });
    ApplyTheme();
    // If nothing matches the opening word, this closes the popup and schedules its deletion before
    // the constructor returns. Closed is still empty at that point, so nothing is notified.
    Refilter();
}

void CompletionPopup::ApplyTheme() {
    // Each brush falls back to the given colour when the theme has none.
    const QColor background = MainWindow::GetThemeBrush(QStringLiteral("ButtonFaceBrush"), QColor(0xE6, 0xE9, 0xEF));
    const QColor foreground =
        MainWindow::GetThemeBrush(QStringLiteral("WindowForegroundBrush"), QColor(0x4C, 0x4F, 0x69));
    const QColor border = MainWindow::GetThemeBrush(QStringLiteral("ButtonShadowBrush"), QColor(0xAC, 0xB0, 0xBE));
    const QColor selected =
        MainWindow::GetThemeBrush(QStringLiteral("CompletionSelectedBackgroundBrush"), QColor(0x1E, 0x66, 0xF5));
    const QColor selectedText =
        MainWindow::GetThemeBrush(QStringLiteral("CompletionSelectedForegroundBrush"), QColor(0xEF, 0xF1, 0xF5));
    // The first arg fills %1 to %5, the integer arg fills the lowest remaining marker, %6, and the
    // last arg fills %7 (muted text) and %8 (footer band).
    setStyleSheet(QStringLiteral("#CompletionPopup { background: %1; border: 1px solid %3; border-radius: 4px; }"
                                 "#CompletionList { background: %1; color: %2; border: none; outline: none; }"
                                 "#CompletionList::item { padding: %6px 8px; border: none; }"
                                 "#CompletionList::item:selected { background: %4; color: %5; }"
                                 "#CompletionDescription { background: %8; color: %7; border-top: 1px solid %3; }")
                      .arg(Css(background), Css(foreground), Css(border), Css(selected), Css(selectedText))
                      .arg(RowPadding)
                      .arg(Css(Mix(foreground, background)), Css(Tint(background, border))));
}

QStringList CompletionPopup::ShownTexts() const {
    QStringList texts;
    for (const CompletionItem* item : m_shown) texts << item->Text;
    return texts;
}

// An empty result means no row is selected, which Commit treats as nothing to insert.
QString CompletionPopup::SelectedText() const {
    const int row = m_list->currentRow();
    return row >= 0 && row < int(m_shown.size()) ? m_shown[size_t(row)]->Text : QString();
}

void CompletionPopup::Refilter() {
    // Skipped after closing and while Commit applies its own edit.
    if (m_isClosed) return;
    // The list follows one word: the caret before its start or on another line, or a
    // character that ends a name typed into it, closes the list.
    const QTextCursor cursor = m_editor->textCursor();
    const qsizetype caret = cursor.position();
    const qsizetype lineStart = cursor.block().position();
    // Example: with the word at offset 10, a caret at 8 closes the list. So does a line that
    // begins at 12, because the caret then sits on a later line than the word.
    if (caret < m_startOffset || m_startOffset < lineStart) return Close();
    // Example: a line beginning at 100, a word start of 104 and a caret at 107 take mid(4, 3), the
    // three characters typed so far.
    const QString prefix = cursor.block().text().mid(m_startOffset - lineStart, caret - m_startOffset);
    if (!std::all_of(prefix.begin(), prefix.end(), IsEditorIdentifierCharacter)) return Close();

    // Read before m_shown is cleared, so the same entry stays selected when it still matches.
    const QString previous = SelectedText();
    m_shown.clear();
    for (const CompletionItem& item : m_items) {
        // A case-insensitive prefix match that keeps the items' order. An empty prefix, right
        // after opening, keeps every item.
        if (item.Text.startsWith(prefix, Qt::CaseInsensitive)) m_shown.push_back(&item);
    }
    if (m_shown.empty()) return Close();

    m_list->clear();
    int selectedRow = 0;
    for (size_t i = 0; i < m_shown.size(); ++i) {
        m_list->addItem(m_shown[i]->Text);
        // An exact, case-sensitive match on the earlier selection. With duplicate texts, the last
        // one wins.
        if (m_shown[i]->Text == previous) selectedRow = int(i);
    }
    // A word typed out in full selects its own entry.
    for (size_t i = 0; i < m_shown.size(); ++i) {
        // This pass runs after the previous one and overrides it. Example: a prefix of "print"
        // selects an entry "PRINT".
        if (m_shown[i]->Text.compare(prefix, Qt::CaseInsensitive) == 0) selectedRow = int(i);
    }
    // Row 0 when neither pass found a match.
    m_list->setCurrentRow(selectedRow);
    Reposition();
    show();
    // Raised because the popup shares its parent window with the panes it must cover.
    raise();
}

void CompletionPopup::ShowDescription() {
    const int row = m_list->currentRow();
    // An empty footer when no row is selected.
    m_description->setText(row >= 0 && row < int(m_shown.size()) ? m_shown[size_t(row)]->Description : QString());
}

void CompletionPopup::Reposition() {
    const QFontMetrics metrics(m_list->font());
    // The width of this text is a floor, so short entries still give a list at least that wide.
    int textWidth = metrics.horizontalAdvance(QStringLiteral("Runtime constant"));
    for (const CompletionItem* item : m_shown) textWidth = std::max(textWidth, metrics.horizontalAdvance(item->Text));
    // Row 0 exists because Refilter closes before this when nothing matches. Example: a font 16px
    // high gives at least 16 + 6 = 22.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), metrics.height() + 2 * RowPadding);
    const int rows = std::min<int>(VisibleRows, int(m_shown.size()));
    const bool scrolls = int(m_shown.size()) > VisibleRows;
    // Text width, plus the 8px item padding on each side, plus 2 for the border, plus a scroll bar
    // when entries exceed VisibleRows, plus 8 spare. Example: 120 text, 12 entries and a 12px bar
    // give 158.
    const int width = textWidth + 2 * 8 + 2 + (scrolls ? m_list->verticalScrollBar()->sizeHint().width() : 0) + 8;
    // Example: 3 entries of 22px give 68, the 2 covering the border.
    m_list->setFixedHeight(rows * rowHeight + 2);
    // Adds the footer's hint and the popup's 1px top and bottom margins.
    const int height = m_list->height() + m_description->sizeHint().height() + 2;

    // Under the caret's line whenever the window has room below it, else above it.
    // The entries' text lines up with the word being completed.
    QWidget* window = parentWidget();
    const QRect caret = m_editor->cursorRect();
    // Mapped into the window's coordinates because the popup is a child of the window.
    const QPoint caretTopLeft = m_editor->viewport()->mapTo(window, caret.topLeft());
    QTextCursor wordStart = m_editor->textCursor();
    // A cursor at the word's start finds where the word begins on screen, which can differ from
    // the caret.
    wordStart.setPosition(int(m_startOffset));
    const QPoint start = m_editor->viewport()->mapTo(window, m_editor->cursorRect(wordStart).topLeft());
    // The 9px shift is the 8px item padding plus the 1px margin, so the entries' text starts under
    // the word. The max(0, …) keeps the clamp bounds ordered when the popup is wider than the
    // window.
    int x = std::clamp(start.x() - 9, 0, std::max(0, window->width() - width));
    int y = caretTopLeft.y() + caret.height() + 2;
    // Moves above only when it also fits there. Otherwise it stays below even if the window cuts
    // it off.
    if (y + height > window->height() && caretTopLeft.y() - height - 2 >= 0) y = caretTopLeft.y() - height - 2;
    setGeometry(x, y, width, height);
}

void CompletionPopup::MoveSelection(int rows) {
    const int count = m_list->count();
    if (count == 0) return;
    // Clamped, not wrapped: Up on the first row stays there.
    m_list->setCurrentRow(std::clamp(m_list->currentRow() + rows, 0, count - 1));
}

bool CompletionPopup::HandleKey(QKeyEvent* event) {
    if (m_isClosed) return false;
    // Any modifier other than the keypad's hands the key back to the editor, so Shift+Up and
    // Ctrl+Enter still edit. The keypad Enter is still taken.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (event->key()) {
    case Qt::Key_Up: MoveSelection(-1); return true;
    case Qt::Key_Down: MoveSelection(1); return true;
    // Steps one row less than a full page, so one row of the previous page stays in view.
    case Qt::Key_PageUp: MoveSelection(-(VisibleRows - 1)); return true;
    case Qt::Key_PageDown: MoveSelection(VisibleRows - 1); return true;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter: Commit(); return true;
    case Qt::Key_Escape: Close(); return true;
    // Unhandled keys go to the editor. Typed characters then move the caret, which triggers
    // Refilter.
    default: return false;
    }
}

void CompletionPopup::Commit() {
    const QString chosen = SelectedText();
    // With no selection, or after closing, the list closes without editing.
    if (m_isClosed || chosen.isEmpty()) return Close();
    const qint32 start = qint32(m_startOffset);
    // The replaced range runs from the word's start to the caret. The max keeps the length from
    // going negative.
    const qint32 end = std::max(start, m_editor->CaretOffset());
    m_isClosed = true;  // the edit moves the caret; the list must not refilter itself away
    // Example: a word at 40 with the caret at 43 ("pri") and the choice "PRINT" replace 3
    // characters and leave the caret at 45.
    m_editor->ApplyEdit(start, end - start, chosen, start + qint32(chosen.size()));
    // Cleared again so the Close below is not skipped by its own guard.
    m_isClosed = false;
    Close();
}

void CompletionPopup::Close() {
    // Repeated calls, such as Escape followed by the editor's FocusOut, do nothing.
    if (m_isClosed) return;
    m_isClosed = true;
    // Detached first, so hiding and later editor events cannot re-enter Close.
    m_editor->removeEventFilter(this);
    hide();
    if (Closed) Closed();
    deleteLater();
}

bool CompletionPopup::eventFilter(QObject* watched, QEvent* event) {
    // Losing focus or hiding the editor closes the list. The event still reaches the base handler
    // and the editor.
    if (watched == m_editor && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)) Close();
    return QFrame::eventFilter(watched, event);
}

}  // namespace ZavikBasic::Ide
